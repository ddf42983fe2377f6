#include "pc/host/clock.h"

#include "pc/host/host_zone.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace pc {
namespace {

std::int64_t microseconds(const timespec& ts)
{
    return static_cast<std::int64_t>(ts.tv_sec) * us_per_second + ts.tv_nsec / 1000;
}

}  // namespace

std::int64_t RealClock::now_us() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return microseconds(ts);
}

std::int64_t RealClock::wall_time_us() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return microseconds(ts);
}

RealClock::RealClock()
{
    ::pthread_sigmask(SIG_BLOCK, nullptr, &during_wait_);
    ::sigdelset(&during_wait_, SIGWINCH);
    ::sigdelset(&during_wait_, SIGCONT);
}

int RealClock::wait(std::span<pollfd> fds, std::int64_t deadline_us)
{
    // To the microsecond: the protocol's waits are many short ones, and a
    // wait rounded up to the millisecond would add up over a long load.
    timespec timeout{};
    timespec* limit = nullptr;
    if (deadline_us >= 0) {
        const std::int64_t left_us = std::max<std::int64_t>(0, deadline_us - now_us());
        timeout = {static_cast<time_t>(left_us / us_per_second), static_cast<long>(left_us % us_per_second) * 1000};
        limit = &timeout;
    }
    for (;;) {
        const int n = ::ppoll(fds.data(), fds.size(), limit, &during_wait_);
        if (n >= 0 || errno != EINTR) return n < 0 ? 0 : n;
        // A signal: the machine's signal pipe is among fds and is now readable.
        timeout = {};
        limit = &timeout;
    }
}

int VirtualClock::wait(std::span<pollfd> fds, std::int64_t deadline_us)
{
    int n = fds.empty() ? 0 : ::poll(fds.data(), fds.size(), 0);
    if (n < 0) n = 0;
    if (n == 0 && deadline_us > now_us_) now_us_ = deadline_us;
    return n;
}

void VirtualClock::set_time_of_day(int hours, int minutes, int seconds)
{
    const std::int64_t wanted = (static_cast<std::int64_t>(hours) * 3600 + minutes * 60 + seconds) * us_per_second;
    const std::int64_t wall_second = wall_time_us() / us_per_second;
    const std::int64_t time_of_day = (wall_second + local_offset_s(wall_second)) % 86'400 * us_per_second + wall_time_us() % us_per_second;
    set_wall_time_us(wall_time_us() + wanted - time_of_day);
}

}  // namespace pc
