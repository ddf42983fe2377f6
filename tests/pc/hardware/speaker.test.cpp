// The speaker: every switch goes into the tone log with its time, and the
// bell rings once for a burst of tones (never when the sound is off).
#include "pc/hardware/speaker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Switch {
    std::int64_t time_us;
    int frequency_hz;  // 0: tone off
};

// The times are absolute on the simulated clock and have to rise within a row. In the rows that
// expect one bell the pauses last 50 ms at most; the row with two has a second of silence.
struct BurstCase {
    const char* name;
    pc::SoundMode mode;
    std::vector<Switch> switches;
    int bells;
};

const BurstCase burst_cases[] = {
    {"a warble: two tones 50 ms apart, then off", pc::SoundMode::bell, {{0, 800}, {50'000, 1200}, {100'000, 0}}, 1},
    {"the same warble with the sound off", pc::SoundMode::off, {{0, 800}, {50'000, 1200}, {100'000, 0}}, 0},
    {"beeps with short pauses are one burst", pc::SoundMode::bell, {{0, 880}, {50'000, 0}, {100'000, 880}, {150'000, 0}}, 1},
    {"two beeps a second apart", pc::SoundMode::bell, {{0, 880}, {50'000, 0}, {1'050'000, 880}, {1'100'000, 0}}, 2},
    {"an off without a tone", pc::SoundMode::bell, {{0, 0}}, 0},
};

TEST(Speaker, TheBellRingsOnceForABurst)
{
    for (const BurstCase& c : burst_cases) {
        SCOPED_TRACE(c.name);
        std::int64_t now_us = 0;
        int bells = 0;
        // The speaker asks the second function for the time. It refers to now_us itself, so
        // setting that variable before a switch is what dates the switch.
        pc::Speaker speaker(c.mode, [&bells] { ++bells; }, [&now_us] { return now_us; });
        for (const Switch& s : c.switches) {
            now_us = s.time_us;
            if (s.frequency_hz)
                speaker.tone_on(s.frequency_hz);
            else
                speaker.tone_off();
        }
        EXPECT_EQ(bells, c.bells);
        // The rows all end with an off, so no tone may be left sounding.
        EXPECT_EQ(speaker.frequency_hz(), 0);
    }
}

TEST(Speaker, TheToneLogKeepsEverySwitchWithItsTime)
{
    std::int64_t now_us = 1'000;
    // The log is filled even with the sound off and no bell function given.
    pc::Speaker speaker(pc::SoundMode::off, {}, [&now_us] { return now_us; });
    speaker.tone_on(440);
    EXPECT_EQ(speaker.frequency_hz(), 440);
    now_us = 226'000;
    speaker.tone_on(880);
    now_us = 451'000;
    speaker.tone_off();
    EXPECT_EQ(speaker.log(), (std::deque<pc::ToneSwitch>{{1'000, 440}, {226'000, 880}, {451'000, 0}}));

    speaker.clear_log();
    EXPECT_TRUE(speaker.log().empty());
    // Ten switches more than fit. Even an off without a tone is logged, and the size then stays at
    // the capacity.
    for (std::size_t i = 0; i < pc::Speaker::log_capacity + 10; ++i) speaker.tone_off();
    EXPECT_EQ(speaker.log().size(), pc::Speaker::log_capacity) << "the last few thousand are kept";
}

}  // namespace
