/*
 * Carries bytes between the program and a simulated peer as events on the machine's scheduler. A
 * sent byte reaches hear() once it has crossed the wire; the timed replies go through deliver() to
 * the receive callback, and arrange_wake() then books the peer's next unasked turn. connect() has
 * to come first: until then sent bytes are dropped and DTR changes ignored.
 */
#include "pc/serial/serial_sim_line.h"

#include <algorithm>

#include "pc/host/clock.h"
#include "pc/scheduler.h"

namespace pc {

sim::LineSettings as_peer_sees(const LineSettings& line)
{
    return {line.baud(), line.data_bits(), line.parity(), line.stop_bits()};
}

void SimulatedLine::connect(Scheduler& scheduler, const Clock& clock)
{
    scheduler_ = &scheduler;
    clock_ = &clock;
}

std::int64_t SimulatedLine::byte_time_us() const
{
    // A controller not yet programmed: the peer's own speed stands in.
    const std::int64_t us = sim::line_byte_time_us(line_);
    return us > 0 ? us : sim::line_byte_time_us(peer_->own_line());
}

void SimulatedLine::transmit(std::uint8_t byte)
{
    if (!scheduler_) return;
    // With a byte time of 2000 us, two bytes sent at 0 arrive at 2000 and 4000.
    const std::int64_t arrives_us = std::max(clock_->now_us(), wire_free_us_) + byte_time_us();
    wire_free_us_ = arrives_us;
    scheduler_->at(arrives_us, [this, byte, arrives_us] {
        deliver(peer_->hear(byte, arrives_us));
        arrange_wake();
    });
}

void SimulatedLine::set_line(const LineSettings& line)
{
    line_ = as_peer_sees(line);
    peer_->set_line(line_);
}

void SimulatedLine::set_modem_control(bool dtr, bool rts)
{
    (void)rts;
    // Returning before dtr_ is stored lets the same level still count as a change after connect().
    if (dtr == dtr_ || !scheduler_) return;
    dtr_ = dtr;
    peer_->set_computer_ready(dtr, clock_->now_us());
    arrange_wake();
}

void SimulatedLine::deliver(const std::vector<sim::TimedByte>& bytes)
{
    for (const sim::TimedByte& b : bytes) {
        const std::uint8_t value = b.value;
        scheduler_->at(b.start_us + byte_time_us(), [this, value] { received(value); });
    }
}

void SimulatedLine::arrange_wake()
{
    const std::optional<std::int64_t> next = peer_->next_wake_us();
    // A wake booked for 500 also serves a peer due at 800, since wake() books again; one due at
    // 300 needs its own event.
    if (!next || (wake_due_us_ && *wake_due_us_ <= *next)) return;
    const std::int64_t due_us = std::max(*next, clock_->now_us());
    wake_due_us_ = due_us;
    scheduler_->at(due_us, [this, due_us] { wake(due_us); });
}

void SimulatedLine::wake(std::int64_t due_us)
{
    // A wake the peer has since moved later finds nothing due and goes by.
    if (wake_due_us_ == due_us) wake_due_us_.reset();
    const std::int64_t now_us = clock_->now_us();
    if (const auto next = peer_->next_wake_us(); next && *next <= now_us) deliver(peer_->wake(now_us));
    arrange_wake();
}

}  // namespace pc
