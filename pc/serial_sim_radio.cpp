#include "pc/serial_sim_radio.h"

#include <algorithm>

#include "pc/clock.h"
#include "pc/scheduler.h"

namespace pc {

void SimulatedRadioLine::connect(Scheduler& scheduler, const Clock& clock)
{
    scheduler_ = &scheduler;
    clock_ = &clock;
}

std::int64_t SimulatedRadioLine::byte_time_us() const
{
    const int baud = line_.baud() > 0 ? line_.baud() : sim::radio_line.baud;
    const int bits = 1 + line_.data_bits() + (line_.parity() == 'N' ? 0 : 1) + line_.stop_bits();
    return static_cast<std::int64_t>(bits) * 1'000'000 / baud;
}

void SimulatedRadioLine::transmit(std::uint8_t byte)
{
    if (!scheduler_) return;
    const std::int64_t arrives_us = std::max(clock_->now_us(), wire_free_us_) + byte_time_us();
    wire_free_us_ = arrives_us;
    scheduler_->at(arrives_us, [this, byte, arrives_us] {
        for (const sim::TimedByte& answer : radio_.hear(byte, arrives_us)) {
            const std::uint8_t value = answer.value;
            scheduler_->at(answer.start_us + sim::byte_time_us, [this, value] { received(value); });
        }
    });
}

void SimulatedRadioLine::set_line(const LineSettings& line)
{
    line_ = line;
    radio_.set_line({line.baud(), line.data_bits(), line.parity(), line.stop_bits()});
}

}  // namespace pc
