#include "pc/clock.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace pc {

std::int64_t RealClock::now_us() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

std::int64_t RealClock::time_of_day_us() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return seconds * 1'000'000 + ts.tv_nsec / 1000;
}

std::int64_t RealClock::wall_time_us() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int RealClock::wait(std::span<pollfd> fds, std::int64_t deadline_us)
{
    // To the microsecond: the protocol's waits are many short ones, and a
    // wait rounded up to the millisecond would add up over a long load.
    timespec timeout{};
    timespec* limit = nullptr;
    if (deadline_us >= 0) {
        const std::int64_t left_us = std::max<std::int64_t>(0, deadline_us - now_us());
        timeout = {static_cast<time_t>(left_us / 1'000'000), static_cast<long>(left_us % 1'000'000) * 1000};
        limit = &timeout;
    }
    for (;;) {
        const int n = ::ppoll(fds.data(), fds.size(), limit, nullptr);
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
    const std::int64_t wanted = (static_cast<std::int64_t>(hours) * 3600 + minutes * 60 + seconds) * 1'000'000;
    day_start_us_ = ((wanted - now_us_) % us_per_day + us_per_day) % us_per_day;
}

}  // namespace pc
