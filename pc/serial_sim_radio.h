// The simulated FT-767GX inside the process, behind a serial controller
// (KOVA_COM1=sim:ft767): the same radio model as the ft767sim program,
// driven by the machine's clock.
//
// A byte the program sends is on the wire for one byte time at the line's
// speed (bytes sent back to back queue up behind each other); the radio
// hears it when it has fully arrived.  Each byte the radio answers with
// arrives at the controller one byte time after it starts on the wire.
#pragma once

#include <cstdint>

#include "pc/serial_backend.h"
#include "sim/ft767.h"

namespace pc {

class SimulatedRadioLine final : public SerialBackend {
public:
    explicit SimulatedRadioLine(const sim::RadioState& initial = sim::default_radio_state()) : radio_(initial) {}

    void connect(Scheduler& scheduler, const Clock& clock) override;
    void transmit(std::uint8_t byte) override;
    void set_line(const LineSettings& line) override;
    void set_modem_control(bool, bool) override {}

    sim::Ft767& radio() { return radio_; }

private:
    std::int64_t byte_time_us() const;

    sim::Ft767 radio_;
    Scheduler* scheduler_ = nullptr;
    const Clock* clock_ = nullptr;
    LineSettings line_{};
    std::int64_t wire_free_us_ = 0;  // when the last byte sent has fully left
};

}  // namespace pc
