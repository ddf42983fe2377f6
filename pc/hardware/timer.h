// The PC's timer: channel 0 counting its 1193182 Hz input down from 65536,
// as the BIOS sets it up, raising interrupt line 0 each time round, about
// 18.2065 ticks a second.
//
// It has run since the host started, as a PC's runs from power-on: tick n
// comes n * 65536 / 1193182 s after the host's start, rounded down to the
// microsecond, however long the host has been up.  The first tick the
// program sees is the first after its start.
//
// The BIOS handler (vector 08h) keeps the count of ticks since midnight in
// its data area; the stand-in derives it at every tick from the host's local
// time of day at the tick's moment, so it always tells the true time, as DOS
// keeps it, and below the BIOS's day, as the BIOS keeps it.
//
// Lazy ticks: the ticks are events that can wait (pc/scheduler.h).  While
// the program waits for something only the host can bring, a tick nothing
// can see runs when the machine next wakes, before what woke it, with the
// moment it was due; the machine wakes at a tick only when the tick's work
// must show at its moment, which the timer learns from the ticks it serves
// (pc/hardware/tick_pattern.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "pc/hardware/tick_pattern.h"
#include "pc/pc.h"
#include "pc/scheduler.h"

namespace pc {

inline constexpr std::int64_t timer_input_hz = 1'193'182;
inline constexpr std::int64_t timer_divisor = 65'536;
// timer_input_hz ticks take exactly timer_divisor seconds: the timer's cycle.
inline constexpr std::int64_t timer_cycle_us = timer_divisor * 1'000'000;

// Whole ticks in a span of `us` microseconds, and the moment of tick `n`,
// counted from the timer's start, both rounded down.  Exact for any span:
// whole cycles are counted apart, so no product grows past one cycle's.
constexpr std::int64_t timer_ticks_in_us(std::int64_t us)
{
    return us / timer_cycle_us * timer_input_hz +
           us % timer_cycle_us * timer_input_hz / timer_cycle_us;
}
constexpr std::int64_t timer_tick_us(std::int64_t n)
{
    return n / timer_input_hz * timer_cycle_us +
           n % timer_input_hz * timer_cycle_us / timer_input_hz;
}

// The BIOS tick count at a local time of day (0 up to a day's microseconds).
// A day holds 1573042.6 ticks, but the BIOS starts its count again when it
// reaches bios_ticks_per_day: in the last moments before midnight the count
// stays at the day's last one, so it never goes back before midnight does.
constexpr std::uint32_t bios_tick_count_at(std::int64_t time_of_day_us)
{
    const std::int64_t ticks = timer_ticks_in_us(time_of_day_us);
    return static_cast<std::uint32_t>(ticks < bios_ticks_per_day ? ticks : bios_ticks_per_day - 1);
}

class Timer {
public:
    // `raise_line` raises the timer's interrupt line; `every_tick_on_time`:
    // the machine wakes for every tick, none waits for a later wake-up.
    Timer(Scheduler& scheduler, std::function<void()> raise_line, bool every_tick_on_time);

    // Starts the ticks at the host's uptime now_us.
    void start(std::int64_t now_us);

    // After each timed event, once the interrupts it raised were delivered:
    // a tick it raised that was not served is held by the controller, and
    // served later, no longer at its own moment.
    void hold_unserved_tick() { raised_tick_.reset(); }

    // The BIOS handler serves the tick raised last: begin at now_us, then
    // end, telling whether it changed the screen (`drew`) and whether it did
    // anything else that shows outside the machine (`acted`).
    void begin_serving(std::int64_t now_us);
    void end_serving(bool drew, bool acted);
    // While a tick is served, how long after its moment it runs; 0 otherwise.
    std::int64_t late_by_us(std::int64_t now_us) const
    {
        return serving_moment_us_ ? now_us - *serving_moment_us_ : 0;
    }
    std::uint64_t ticks_served() const { return ticks_served_; }

    // The program acted on ticks that ran together: their effects matter at
    // once, so every tick comes at its moment until their pattern is learnt
    // afresh.
    void ticks_answered() { pattern_.forget(); }

    // When the machine must next wake for a timed event: the scheduler's
    // next, where the ticks that can wait count only from the one predicted
    // to draw, unless `every_tick` (or the setting) wants every tick on time.
    std::optional<std::int64_t> next_wake_us(bool every_tick) const;

private:
    void schedule_next_tick();

    Scheduler& scheduler_;
    std::function<void()> raise_line_;
    bool every_tick_on_time_;
    std::int64_t next_tick_ = 0;                     // counted from the timer's start
    std::optional<std::int64_t> raised_tick_;        // raised by the event being run
    std::optional<std::int64_t> serving_tick_;       // being served (none: one held)
    std::optional<std::int64_t> serving_moment_us_;  // while a tick is served: its moment
    std::uint64_t ticks_served_ = 0;
    TickPattern pattern_;
};

}  // namespace pc
