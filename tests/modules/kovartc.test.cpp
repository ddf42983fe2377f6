// The timer-tick clock: the two time lines worked out from the BIOS tick
// count, the pause while CLOCKFLAG is false, and hooking and unhooking the
// user tick vector, on a headless machine with the virtual clock.
#include "modules/kovartc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "tests/support/headless_pc.h"
#include "tests/support/host_zone.h"
#include "tests/support/system_state.h"

namespace {

constexpr int tick_vector = 0x1C;
constexpr std::uint8_t clock_attribute = 0x1F;  // CLA

test::PcOptions at_local_time(int hours, int minutes, int seconds)
{
    test::PcOptions options;
    options.com1 = test::Peer::nothing;
    options.hours = hours;
    options.minutes = minutes;
    options.seconds = seconds;
    return options;
}

int calls_of_the_previous_handler = 0;
void previous_handler() { ++calls_of_the_previous_handler; }

class Clock : public test::SystemTest {
protected:
    explicit Clock(test::PcOptions options = at_local_time(12, 0, 0)) : pc(std::move(options))
    {
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) pc.machine().video.put(col, row, '~', 0x07);
    }

    // One tick that redraws, with the BIOS tick count set to `ticks`.  The
    // handler is called straight, since the BIOS tick handler would set the
    // count from the time of day first.
    void redraw_at(std::uint32_t ticks)
    {
        pc.machine().bios.tick_count = ticks;
        TICCOUNT = 17;
        CLOCKTICK();
    }
    std::string local_line() { return pc.text(65, 2, 14); }
    std::string universal_line() { return pc.text(65, 3, 14); }

    test::HeadlessPc pc;
};

TEST_F(Clock, TickCountsBecomeLocalAndUniversalTime)
{
    struct Case {
        std::uint32_t ticks;
        const char* local;
        const char* universal;
    };
    // Tick counts at 18.206481934 a second, rounded up to the next tick.
    const Case cases[] = {
        {0, " 12:00 AM EST ", "  0500:00 UTC "},           // midnight
        {819292, " 12:30 PM EST ", "  1730:00 UTC "},      // 12:30:00
        {786502, " 11:59 AM EST ", "  1659:59 UTC "},      // 11:59:59
        {1573022, " 11:59 PM EST ", "  0459:59 UTC "},     // 23:59:59
        {857690, " 01:05 PM EST ", "  1805:09 UTC "},      // 13:05:09
        {0x8000, " 12:29 AM EST ", "  0529:59 UTC "},      // a low word of 8000h is 32768
        {0x18000, " 01:29 AM EST ", "  0629:59 UTC "},     // 98304
        {0x200000, " 07:59 AM EST ", "  1259:47 UTC "},    // past a day: 31:59:47 wraps
        {0xFFFFFFFF, " 08:39 AM EST ", "  1339:57 UTC "},  // both words negative as signed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        redraw_at(c.ticks);
        EXPECT_EQ(local_line(), c.local);
        EXPECT_EQ(universal_line(), c.universal);
        EXPECT_EQ(TICCOUNT, 0);
    }
}

TEST_F(Clock, LinesAreDrawnInTheClockAttributeFromColumn65)
{
    redraw_at(0);
    for (int row = 2; row <= 3; ++row) {
        SCOPED_TRACE(row);
        for (int col = 65; col <= 78; ++col) EXPECT_EQ(pc.attribute(col, row), clock_attribute) << "column " << col;
        EXPECT_EQ(pc.text(64, row, 1) + pc.text(79, row, 1), "~~");
    }
    EXPECT_EQ(pc.row_text(1), std::string(80, '~'));
    EXPECT_EQ(pc.row_text(4), std::string(80, '~'));
}

TEST_F(Clock, ZoneAndOffsetComeFromTheSettings)
{
    TZ = "  ";  // no zone given on the command line
    TIMEZONE = 8;
    redraw_at(0);
    EXPECT_EQ(pc.text(65, 2, 12), " 12:00 AM  ~");  // 11 characters
    EXPECT_EQ(universal_line(), "  0800:00 UTC ");
}

TEST_F(Clock, RedrawsOnEvery18thTickOnly)
{
    pc.machine().bios.tick_count = 0;
    TICCOUNT = 0;
    for (int tick = 1; tick <= 17; ++tick) CLOCKTICK();
    EXPECT_EQ(local_line(), std::string(14, '~'));
    EXPECT_EQ(TICCOUNT, 17);
    CLOCKTICK();
    EXPECT_EQ(local_line(), " 12:00 AM EST ");
    EXPECT_EQ(TICCOUNT, 0);
}

TEST_F(Clock, APauseFreezesTheCountAndTheLines)
{
    redraw_at(0);
    for (int tick = 1; tick <= 5; ++tick) CLOCKTICK();
    ASSERT_EQ(TICCOUNT, 5);
    pc.machine().bios.tick_count = 819292;  // 12:30:00
    CLOCKFLAG = false;
    pc.machine().disable_interrupts();
    for (int tick = 1; tick <= 1000; ++tick) CLOCKTICK();
    EXPECT_FALSE(pc.machine().interrupts_enabled());  // a paused handler returns at once
    EXPECT_EQ(TICCOUNT, 5);
    EXPECT_EQ(local_line(), " 12:00 AM EST ");

    CLOCKFLAG = true;
    for (int tick = 1; tick <= 12; ++tick) CLOCKTICK();
    EXPECT_TRUE(pc.machine().interrupts_enabled());
    EXPECT_EQ(TICCOUNT, 17);
    EXPECT_EQ(local_line(), " 12:00 AM EST ");
    CLOCKTICK();
    EXPECT_EQ(local_line(), " 12:30 PM EST ");
}

// With no zone named on the command line, the universal line is the
// host's own universal time, whatever the host's zone.
class HostUniversalTime : public test::SystemTest {
protected:
    HostUniversalTime()
    {
        HOSTUTC = true;
        TZ = "  ";
    }

    // The clock started on a machine whose host's wall clock reads `wall_us`.
    test::HeadlessPc& start_at(std::int64_t wall_us)
    {
        pc_.emplace(at_local_time(0, 0, 0));
        pc_->clock().set_wall_time_us(wall_us);
        STARTCLOCK();
        return *pc_;
    }

    // The universal line for a wall time.
    static std::string universal_line_at(std::int64_t wall_us)
    {
        const time_t second = static_cast<time_t>(wall_us / 1'000'000);
        tm utc{};
        gmtime_r(&second, &utc);
        char line[20];
        std::snprintf(line, sizeof line, "  %02d%02d:%02d UTC ", utc.tm_hour, utc.tm_min, utc.tm_sec);
        return line;
    }

    std::optional<test::HeadlessPc> pc_;
};

TEST_F(HostUniversalTime, IsTheWorldsInAnyHostZone)
{
    struct Case {
        const char* tz;
        std::int64_t wall_us;
        const char* local;  // the local line without its zone name
        const char* universal;
    };
    const Case cases[] = {
        {"UTC0", test::utc_us(2024, 1, 15, 13, 5, 9), " 01:05 PM", "  1305:09 UTC "},
        {"EST5EDT,M3.2.0,M11.1.0", test::utc_us(2024, 1, 15, 18, 5, 9), " 01:05 PM", "  1805:09 UTC "},
        {"EST5EDT,M3.2.0,M11.1.0", test::utc_us(2024, 7, 15, 17, 5, 9), " 01:05 PM", "  1705:09 UTC "},  // summer
        {"CET-1CEST,M3.5.0,M10.5.0/3", test::utc_us(2024, 7, 15, 11, 5, 9), " 01:05 PM", "  1105:09 UTC "},
        {"IST-5:30", test::utc_us(2024, 1, 15, 7, 35, 9), " 01:05 PM", "  0735:09 UTC "},
        {"NST3:30NDT,M3.2.0,M11.1.0", test::utc_us(2024, 1, 15, 16, 35, 9), " 01:05 PM", "  1635:09 UTC "},
        {"<+0545>-5:45", test::utc_us(2024, 1, 15, 18, 20, 9), " 12:05 AM", "  1820:09 UTC "},  // the next day there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        const test::InHostZone zone(c.tz);
        test::HeadlessPc& pc = start_at(c.wall_us);
        pc::delay_ms(60);  // the first tick draws
        EXPECT_EQ(pc.text(65, 2, 9), c.local);
        EXPECT_EQ(pc.text(65, 3, 14), c.universal);
        RESTORETIMER();
    }
}

TEST_F(HostUniversalTime, RunsOnThroughADaylightSavingChangeAndAChangeOfTheHostsZone)
{
    struct Case {
        const char* what;
        const char* tz;
        std::int64_t wall_us;
        const char* new_tz;  // the host's zone changed after 5 s, or none
        std::vector<std::string> local;
    };
    const std::string blank(9, '\0');
    const Case cases[] = {
        {"spring forward", "EST5EDT,M3.2.0,M11.1.0", test::utc_us(2024, 3, 10, 6, 59, 55), nullptr, {blank, " 01:59 AM", " 03:00 AM"}},
        {"fall back", "EST5EDT,M3.2.0,M11.1.0", test::utc_us(2024, 11, 3, 5, 59, 55), nullptr, {blank, " 01:59 AM", " 01:00 AM"}},
        {"the host's zone changed", "UTC0", test::utc_us(2024, 1, 15, 12, 0, 0), "IST-5:30", {blank, " 12:00 PM", " 05:30 PM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::InHostZone zone(c.tz);
        test::HeadlessPc& pc = start_at(c.wall_us);
        const std::vector<std::string>& local = pc.watch(65, 2, 9);
        const std::vector<std::string>& universal = pc.watch(65, 3, 14);
        pc::delay_ms(5'000);
        if (c.new_tz) zone.change_to(c.new_tz);
        pc::delay_ms(5'500);
        RESTORETIMER();
        EXPECT_EQ(local, c.local);
        // Every second once, in turn, as the world counts them.
        std::vector<std::string> expected{std::string(14, '\0')};
        for (int second = 0; second < 10; ++second) expected.push_back(universal_line_at(c.wall_us + second * 1'000'000LL));
        EXPECT_EQ(universal, expected);
    }
}

TEST_F(HostUniversalTime, ANamedZoneKeepsItsTableOffsetInAnyHostZone)
{
    const test::InHostZone zone("IST-5:30");
    HOSTUTC = false;
    TIMEZONE = 8;
    TZ = " PST ";
    test::HeadlessPc& pc = start_at(test::utc_us(2024, 1, 15, 7, 35, 9));  // 13:05:09 local
    pc::delay_ms(60);
    EXPECT_EQ(pc.text(65, 2, 14), " 01:05 PM PST ");
    EXPECT_EQ(pc.text(65, 3, 14), "  2105:09 UTC ");
    RESTORETIMER();
}

class RunningClock : public Clock {
protected:
    RunningClock() : Clock(at_local_time(13, 5, 9)) {}
};

TEST_F(RunningClock, StartDrawsAtTheFirstTickThenAboutOnceASecond)
{
    STARTCLOCK();
    EXPECT_EQ(TICCOUNT, 18);
    EXPECT_EQ(pc.machine().vectors.get(tick_vector), &CLOCKTICK);
    EXPECT_EQ(local_line(), std::string(14, '~'));
    pc::delay_ms(60);  // the first tick comes after 55 ms
    EXPECT_EQ(local_line(), " 01:05 PM EST ");
    EXPECT_EQ(universal_line(), "  1805:09 UTC ");
    pc::delay_ms(930);  // 17 ticks later: no redraw yet
    EXPECT_EQ(TICCOUNT, 17);
    pc::delay_ms(60);
    EXPECT_EQ(universal_line(), "  1805:10 UTC ");
    EXPECT_EQ(TICCOUNT, 0);
    RESTORETIMER();
}

TEST_F(RunningClock, AfterYearsOfUptimeEverySecondIsShownOnceInTurn)
{
    constexpr std::int64_t year_us = 31'557'600'000'000;  // 365.25 days
    for (const std::int64_t uptime_us : {year_us, 10 * year_us}) {
        SCOPED_TRACE(testing::Message() << "uptime " << uptime_us / 1'000'000 << " s");
        test::PcOptions options = at_local_time(13, 5, 9);
        options.uptime_us = uptime_us;
        test::HeadlessPc host(options);
        STARTCLOCK();
        const std::vector<std::string>& shown = host.watch(65, 3, 14);
        pc::delay_ms(11'000);
        RESTORETIMER();
        std::vector<std::string> expected{std::string(14, '\0'), "  1805:09 UTC "};
        for (int second = 10; second <= 19; ++second) expected.push_back("  1805:" + std::to_string(second) + " UTC ");
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(RunningClock, RestoreTimerPutsBackTheVectorFoundAndTheOldHandlerGetsNoTicksMeanwhile)
{
    pc::set_vector(tick_vector, previous_handler);
    calls_of_the_previous_handler = 0;
    STARTCLOCK();
    EXPECT_EQ(OLDVECTOR, &previous_handler);
    pc::delay_ms(2000);
    EXPECT_EQ(calls_of_the_previous_handler, 0);

    RESTORETIMER();
    EXPECT_EQ(pc.machine().vectors.get(tick_vector), &previous_handler);
    const std::string shown = universal_line();
    pc::delay_ms(2000);
    EXPECT_GT(calls_of_the_previous_handler, 30);
    EXPECT_EQ(universal_line(), shown);  // the clock stopped
}

TEST_F(RunningClock, EndingTheProgramAnyWayPutsTheVectorBack)
{
    pc::set_vector(tick_vector, previous_handler);
    STARTCLOCK();
    pc.machine().exit_procedures.run_all();
    EXPECT_EQ(pc.machine().vectors.get(tick_vector), &previous_handler);
}

}  // namespace
