// The host's zone: the local time of day at a wall time, and the zone read
// again when its file is replaced.
#include "pc/host/host_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pc/host/clock.h"
#include "tests/support/host_zone.h"
#include "tests/support/in_directory.h"

namespace {

// Turns wall times into the local time of day under several zones, then checks when a changed zone
// is noticed. Times are passed in as microseconds and nothing sleeps, so the seconds that pass are
// those of the arguments. In the second test the watched file signals a change, while TZ supplies
// the zone the C library reads.
constexpr std::int64_t hour_us = 3'600'000'000;

TEST(HostZone, TheLocalTimeOfDayIsTheWallTimeInTheHostsZone)
{
    struct Case {
        const char* tz;
        std::int64_t wall_us;
        std::int64_t time_of_day_us;
    };
    const std::int64_t noon_utc = test::utc_us(2024, 7, 15, 12, 0, 0);
    // In a TZ string the sign counts westward, so "IST-5:30" is ahead of UTC and noon becomes
    // 17:30. The result wraps within one day: 11:00 plus 13:45 is 24:45, which reads as 0:45.
    const Case cases[] = {
        {"UTC0", noon_utc + 123'456, 12 * hour_us + 123'456},
        {"IST-5:30", noon_utc, 17 * hour_us + 30 * 60'000'000LL},
        {"EST5EDT,M3.2.0,M11.1.0", noon_utc, 8 * hour_us},                                     // summer
        {"EST5EDT,M3.2.0,M11.1.0", test::utc_us(2024, 1, 15, 3, 0, 0), 22 * hour_us},          // the day before
        {"<+1345>-13:45", test::utc_us(2024, 1, 15, 11, 0, 0), 45 * 60'000'000LL},             // the day after
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        // The zone has to be in place before the HostZone is made and asked.
        const test::InHostZone zone(c.tz);
        pc::HostZone host;
        EXPECT_EQ(host.time_of_day_us(c.wall_us), c.time_of_day_us);
    }
}

TEST(HostZone, TheZoneIsReadAgainWhenItsFileIsReplacedAndOnlyThen)
{
    const test::InDirectory directory;
    const std::string zone_file = (std::filesystem::current_path() / "localtime").string();
    std::ofstream(zone_file) << "UTC0\n";
    const test::InHostZone zone("UTC0");
    pc::HostZone host(zone_file.c_str());
    const std::int64_t noon = test::utc_us(2024, 1, 15, 12, 0, 0);
    EXPECT_EQ(host.time_of_day_us(noon), 12 * hour_us);

    // The C library's zone changes only when it is read again.
    ::setenv("TZ", "IST-5:30", 1);
    std::ofstream(std::filesystem::current_path() / "other") << "x\n";
    EXPECT_EQ(host.time_of_day_us(noon + 1'000'000), 12 * hour_us + 1'000'000) << "another file's change";

    std::filesystem::rename(zone_file, zone_file + ".old");
    std::ofstream(zone_file) << "IST-5:30\n";
    // Only half a second after the last question, so the replaced file is not noticed yet.
    EXPECT_EQ(host.time_of_day_us(noon + 1'500'000), 12 * hour_us + 1'500'000) << "within the second";
    EXPECT_EQ(host.time_of_day_us(noon + 2'000'000), 17 * hour_us + 30 * 60'000'000LL + 2'000'000) << "the next second";
}

}  // namespace
