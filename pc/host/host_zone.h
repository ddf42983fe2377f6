// The host's time zone: the local time of day at a wall time, as the BIOS
// tick count tells it.
//
// The zone's offset is worked out once for each second read, not at each of
// the timer's 18 ticks in it, from the zone as the C library has it.  That
// is read again, within the second, only when it may have changed: when the
// system's zone file (/etc/localtime) has been replaced or written, which a
// watch on its directory tells (looked at once a second, not polled), or,
// where no watch can be set, at every new second.  (A zone that TZ names
// cannot change from outside.)  A change of daylight saving needs no new
// reading: the zone's rules know it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// Seconds that the local time is ahead of universal time at a wall second.
std::int64_t local_offset_s(std::int64_t wall_second);

class HostZone {
public:
    static constexpr const char* system_zone_file = "/etc/localtime";
    explicit HostZone(const char* zone_file = system_zone_file);
    ~HostZone();
    HostZone(const HostZone&) = delete;
    HostZone& operator=(const HostZone&) = delete;

    // Microseconds since local midnight, 0 .. us_per_day - 1.
    std::int64_t time_of_day_us(std::int64_t wall_us);

private:
    // Whether the zone may have changed since the last look.
    bool zone_may_have_changed();

    std::string zone_file_name_;
    int watch_fd_ = -1;
    std::optional<std::int64_t> second_;  // the wall second the offset is for
    std::int64_t offset_s_ = 0;
};

}  // namespace pc
