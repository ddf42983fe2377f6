// When the machine must wake for the timer's ticks: the drawing period
// learnt from the ticks served, and each way the prediction fails.
#include "pc/hardware/tick_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

// Replays timer ticks into a pattern learner and checks which drawing tick it predicts next. A row
// says which ticks are served and what they do. The first test feeds them in order to a fresh
// pattern and looks only at the prediction left after the last one, with nullopt standing for no
// steady period. The second test drops a steady pattern and teaches it again.
struct PatternCase {
    const char* what;
    std::int64_t served_until;               // ticks 1 .. this are served in order
    std::set<std::int64_t> drawing, acting;  // ticks that change the screen, that do anything else
    std::set<std::int64_t> held, lost;       // ticks served late (not on their own), never served
    std::optional<std::int64_t> next_drawing_tick;
};

// An interval runs from one drawing tick to the next: 18, 36, 54 give 18 twice, so 54 + 18 = 72 is
// predicted. After the odd 41 from 54 to 95, a single 18 restores the learnt period, and 113 + 18
// = 131.
const PatternCase pattern_cases[] = {
    {"two equal intervals make the period steady", 54, {18, 36, 54}, {}, {}, {}, 72},
    {"one interval is not enough", 36, {18, 36}, {}, {}, {}, std::nullopt},
    {"unequal intervals go on learning", 60, {18, 36, 50}, {}, {}, {}, std::nullopt},
    {"the period seen twice again is steady again", 86, {18, 36, 50, 68, 86}, {}, {}, {}, 104},
    {"the ticks between change nothing", 71, {18, 36, 54}, {}, {}, {}, 72},
    {"a tick draws before the predicted one", 60, {18, 36, 54, 60}, {}, {}, {}, std::nullopt},
    {"the predicted tick draws nothing (the clock paused)", 72, {18, 36, 54}, {}, {}, {}, std::nullopt},
    {"the clock paused: its first interval after is not the period", 95, {18, 36, 54, 95}, {}, {}, {}, std::nullopt},
    {"one interval of the period learnt makes it steady again", 113, {18, 36, 54, 95, 113}, {}, {}, {}, 131},
    {"a new period is learnt from two intervals", 100, {18, 36, 54, 74, 94}, {}, {}, {}, 114},
    {"a tick does something else", 60, {18, 36, 54}, {58}, {}, {}, std::nullopt},
    {"after it, two whole intervals are learnt afresh", 90, {18, 36, 54, 72, 90}, {58}, {}, {}, std::nullopt},
    {"and then it is steady", 108, {18, 36, 54, 72, 90, 108}, {58}, {}, {}, 126},
    {"a drawing tick that does something else starts the next interval", 90, {18, 36, 54, 72, 90}, {54}, {}, {}, 108},
    {"a tick held and served late", 60, {18, 36, 54}, {}, {57}, {}, std::nullopt},
    {"the predicted tick never served", 80, {18, 36, 54}, {}, {}, {72}, std::nullopt},
};

TEST(TickPattern, PredictsTheNextDrawingTickOnlyFromASteadyPeriod)
{
    for (const PatternCase& c : pattern_cases) {
        SCOPED_TRACE(c.what);
        pc::TickPattern pattern;
        for (std::int64_t tick = 1; tick <= c.served_until; ++tick) {
            // A lost tick makes no call at all: with 72 lost, the pattern sees 73 arrive where 72
            // was predicted.
            if (c.lost.contains(tick)) continue;
            const std::optional<std::int64_t> number = c.held.contains(tick) ? std::nullopt : std::optional(tick);
            pattern.served(number, c.drawing.contains(tick), c.acting.contains(tick));
        }
        EXPECT_EQ(pattern.next_drawing_tick(), c.next_drawing_tick);
    }
}

TEST(TickPattern, ForgettingStartsTheLearningAfresh)
{
    pc::TickPattern pattern;
    for (std::int64_t tick = 18; tick <= 54; tick += 18) pattern.served(tick, true, false);
    ASSERT_EQ(pattern.next_drawing_tick(), 72);
    pattern.forget();
    EXPECT_EQ(pattern.next_drawing_tick(), std::nullopt);
    // The old interval of 18 comes back once, from 72 to 90, and predicts nothing: the learnt
    // period itself was forgotten, not just the last drawing tick.
    pattern.served(72, true, false);
    pattern.served(90, true, false);
    EXPECT_EQ(pattern.next_drawing_tick(), std::nullopt) << "one interval since";
}

}  // namespace
