// The timer on its own scheduler: the BIOS count it gives for a time of
// day, the moment a tick is served at, and when the machine must wake for
// its ticks.
#include "pc/hardware/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

constexpr std::int64_t second_us = 1'000'000;
constexpr std::int64_t day_us = 86'400 * second_us;

struct CountCase {
    const char* what;
    std::int64_t time_of_day_us;
    std::uint32_t count;
};

const CountCase count_cases[] = {
    {"midnight", 0, 0},
    {"one second", second_us, 18},
    {"noon", day_us / 2, 786'521},
    {"23:59:59", day_us - second_us, 1'573'024},
    {"the last tick of the BIOS's day", day_us - 160'000, pc::bios_ticks_per_day - 1},
    {"past it: the count holds", day_us - 100'000, pc::bios_ticks_per_day - 1},
    {"the last microsecond of the day", day_us - 1, pc::bios_ticks_per_day - 1},
};

TEST(Timer, TheBiosCountIsTheTicksSinceMidnightAndNeverReachesTheBiosDay)
{
    for (const CountCase& c : count_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pc::bios_tick_count_at(c.time_of_day_us), c.count);
    }
    // The day holds more ticks than the BIOS counts: the count is held, not wrapped.
    EXPECT_GT(pc::timer_ticks_in_us(day_us - 1), pc::bios_ticks_per_day);
}

// A timer whose BIOS handler serves each tick as it is raised; every 18th
// tick draws, as the clock does.
class TimerTest : public ::testing::Test {
protected:
    explicit TimerTest(bool every_tick_on_time = false)
        : timer(scheduler, [this] { serve(); }, every_tick_on_time)
    {
        timer.start(0);
    }

    // Runs the ticks due up to tick `last`, each at its moment.
    void run_ticks_to(std::int64_t last)
    {
        while (scheduler.run_one_due(pc::timer_tick_us(last))) timer.hold_unserved_tick();
    }

    void serve()
    {
        ++raised;
        if (hold_next) return;
        timer.begin_serving(pc::timer_tick_us(raised));
        late_by_us = timer.late_by_us(pc::timer_tick_us(raised) + 7);
        timer.end_serving(raised % 18 == 0, false);
    }

    pc::Scheduler scheduler;
    pc::Timer timer;
    std::int64_t raised = 0;
    bool hold_next = false;
    std::int64_t late_by_us = 0;
};

TEST_F(TimerTest, WakesForEveryTickUntilTheDrawingPeriodIsSteadyThenOnlyForThePredictedOne)
{
    run_ticks_to(36);
    EXPECT_EQ(timer.next_wake_us(false), pc::timer_tick_us(37)) << "one interval seen";
    run_ticks_to(54);
    EXPECT_EQ(timer.next_wake_us(false), pc::timer_tick_us(72));
    EXPECT_EQ(timer.next_wake_us(true), pc::timer_tick_us(55)) << "every tick asked for";

    scheduler.at(pc::timer_tick_us(60), [] {});
    EXPECT_EQ(timer.next_wake_us(false), pc::timer_tick_us(60)) << "an event that cannot wait";
    scheduler.at(pc::timer_tick_us(80), [] {});
    EXPECT_EQ(timer.next_wake_us(false), pc::timer_tick_us(60));

    timer.ticks_answered();
    EXPECT_EQ(timer.next_wake_us(false), pc::timer_tick_us(55)) << "the program answered the ticks";
}

TEST_F(TimerTest, ATickServedLateTellsHowLateAndOneHeldBreaksThePrediction)
{
    run_ticks_to(54);
    EXPECT_EQ(late_by_us, 7);
    EXPECT_EQ(timer.late_by_us(pc::timer_tick_us(54) + 7), 0) << "no tick being served";

    hold_next = true;
    run_ticks_to(55);
    hold_next = false;
    timer.begin_serving(pc::timer_tick_us(56));  // the held tick, served later
    EXPECT_EQ(timer.late_by_us(pc::timer_tick_us(56)), 0) << "served at the moment it is served";
    timer.end_serving(false, false);
    EXPECT_EQ(timer.ticks_served(), 55u);
    EXPECT_EQ(timer.next_wake_us(false), pc::timer_tick_us(56)) << "learning again";
}

class TimerSetForEveryTick : public TimerTest {
protected:
    TimerSetForEveryTick() : TimerTest(true) {}
};

TEST_F(TimerSetForEveryTick, NeverWaitsForTheDrawingTick)
{
    run_ticks_to(54);
    EXPECT_EQ(timer.next_wake_us(false), pc::timer_tick_us(55));
}

}  // namespace
