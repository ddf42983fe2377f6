#include "pc/host/host_zone.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <ctime>

#include "pc/host/clock.h"

namespace pc {
namespace {

// Floor division and its remainder, also for times before the epoch.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

}  // namespace

std::int64_t local_offset_s(std::int64_t wall_second)
{
    const auto t = static_cast<time_t>(wall_second);
    tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

HostZone::HostZone(const char* zone_file)
{
    tzset();
    // The directory is watched, not the file: the zone is changed by putting
    // another link or file in its place.
    const std::string path(zone_file);
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    zone_file_name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    watch_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd_ < 0) return;
    constexpr std::uint32_t replaced = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB;
    if (::inotify_add_watch(watch_fd_, directory.c_str(), replaced | IN_ONLYDIR) < 0) {
        ::close(watch_fd_);
        watch_fd_ = -1;
    }
}

HostZone::~HostZone()
{
    if (watch_fd_ >= 0) ::close(watch_fd_);
}

std::int64_t HostZone::time_of_day_us(std::int64_t wall_us)
{
    const std::int64_t second = floor_div(wall_us, us_per_second);
    if (second != second_) {
        if (zone_may_have_changed()) tzset();
        second_ = second;
        offset_s_ = local_offset_s(second);
    }
    return floor_mod(second + offset_s_, 86'400) * us_per_second + floor_mod(wall_us, us_per_second);
}

bool HostZone::zone_may_have_changed()
{
    if (watch_fd_ < 0) return true;
    // Every event of the directory is read; only the zone file's matter.
    alignas(inotify_event) char events[4096];
    bool zone_changed = false;
    for (ssize_t n; (n = ::read(watch_fd_, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && event->name == zone_file_name_)) zone_changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return zone_changed;
}

}  // namespace pc
