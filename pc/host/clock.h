// Where the machine's time comes from.
//
// Only the real clock reads the host's time.  The virtual clock is for tests:
// waiting on it moves its time straight to the deadline, so a transaction that
// takes 1.7 s on the wire runs in microseconds and always the same way.
//
// Both give two readings: a monotonic time in microseconds, which every
// delay and timer event is measured on, and the wall-clock time, the host's
// universal time, which the clock card and the serial trace read.  The local
// time of day, which the BIOS tick count is derived from, is the wall time
// in the host's zone (pc/host/host_zone.h).
#pragma once

#include <poll.h>

#include <csignal>
#include <cstdint>
#include <span>

namespace pc {

inline constexpr std::int64_t us_per_second = 1'000'000;
inline constexpr std::int64_t us_per_day = 86'400 * us_per_second;

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_us() const = 0;
    // Microseconds since the Unix epoch.
    virtual std::int64_t wall_time_us() const = 0;
    // Waits until deadline_us (on now_us) or until one of fds is ready,
    // whichever comes first.  deadline_us < 0 waits for the descriptors only.
    // Returns poll()'s count of ready descriptors (0 on the deadline).
    virtual int wait(std::span<pollfd> fds, std::int64_t deadline_us) = 0;
    virtual bool is_virtual() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    std::int64_t now_us() const override;
    std::int64_t wall_time_us() const override;
    int wait(std::span<pollfd> fds, std::int64_t deadline_us) override;
    bool is_virtual() const override { return false; }

private:
    // The signal mask during a wait: the one found at the start, with the
    // terminal's size signal let in (pc/terminal/terminal_size.h holds it back
    // between waits), so that a new size told just before a wait ends it.
    sigset_t during_wait_{};
};

// Time stands still until somebody waits; a wait jumps to its deadline.
// Descriptors are still looked at (without blocking), so a test may mix
// virtual time with real pipes.  Its monotonic time starts at `uptime_us`,
// as on a host that has been running that long, and its wall clock on
// 1 January 2000 at midnight UTC.
class VirtualClock final : public Clock {
public:
    static constexpr std::int64_t wall_time_at_start_us = 946'684'800'000'000;

    explicit VirtualClock(std::int64_t uptime_us = 0) : now_us_(uptime_us), wall_start_us_(wall_time_at_start_us - uptime_us) {}

    std::int64_t now_us() const override { return now_us_; }
    std::int64_t wall_time_us() const override { return wall_start_us_ + now_us_; }
    int wait(std::span<pollfd> fds, std::int64_t deadline_us) override;
    bool is_virtual() const override { return true; }

    // The wall clock reads `wall_us` now and runs on from there.
    void set_wall_time_us(std::int64_t wall_us) { wall_start_us_ = wall_us - now_us_; }
    // The same day, at this local time of day in the host's zone.
    void set_time_of_day(int hours, int minutes, int seconds);

private:
    std::int64_t now_us_;
    std::int64_t wall_start_us_;  // the wall time at now_us_ == 0
};

}  // namespace pc
