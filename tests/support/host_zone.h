// The host's time zone for a test: TZ set for as long as the object lives,
// then put back as it was.  The zone is a POSIX TZ text, so a test needs no
// zone files ("IST-5:30", "EST5EDT,M3.2.0,M11.1.0").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace test {

class InHostZone {
public:
    explicit InHostZone(const std::string& tz);
    ~InHostZone();
    InHostZone(const InHostZone&) = delete;
    InHostZone& operator=(const InHostZone&) = delete;

    // Another zone from now on, as when the host's zone is changed.
    void change_to(const std::string& tz);

private:
    std::optional<std::string> old_;
};

// Microseconds since the Unix epoch of a universal date and time.
std::int64_t utc_us(int year, int month, int day, int hours, int minutes, int seconds);

}  // namespace test
