// A simulated peer inside the process, behind a serial controller
// (KOVA_COM1 or KOVA_COM2 = sim:ft767, sim:tnc): the same models as the
// ft767sim and tncsim programs, driven by the machine's clock.
//
// The line runs at the speed and framing the controller is set to (the
// radio's 4800 8N2 takes 11 bit times a byte, the TNC's 1200 8N1 takes 10).
// A byte the program sends is on the wire for one byte time (bytes sent
// back to back queue up behind each other); the peer hears it when it has
// fully arrived.  Each byte the peer answers with, or says unasked when it
// wakes, arrives at the controller one byte time after it starts on the
// wire.  DTR is the peer's sign that the computer side is there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pc/serial/serial_backend.h"
#include "sim/peer.h"

namespace pc {

// A controller's line setting as the peer at the far end sees it.
sim::LineSettings as_peer_sees(const LineSettings& line);

class SimulatedLine final : public SerialBackend {
public:
    explicit SimulatedLine(std::unique_ptr<sim::Peer> peer) : peer_(std::move(peer)) {}

    void connect(Scheduler& scheduler, const Clock& clock) override;
    void transmit(std::uint8_t byte) override;
    void set_line(const LineSettings& line) override;
    void set_modem_control(bool dtr, bool rts) override;

    sim::Peer& peer() { return *peer_; }

private:
    std::int64_t byte_time_us() const;
    void deliver(const std::vector<sim::TimedByte>& bytes);
    // Makes sure the peer is woken when it next wants to speak.
    void arrange_wake();
    void wake(std::int64_t due_us);

    std::unique_ptr<sim::Peer> peer_;
    Scheduler* scheduler_ = nullptr;
    const Clock* clock_ = nullptr;
    sim::LineSettings line_{};
    bool dtr_ = false;
    std::int64_t wire_free_us_ = 0;            // when the last byte sent has fully left
    std::optional<std::int64_t> wake_due_us_;  // the earliest wake event scheduled
};

}  // namespace pc
