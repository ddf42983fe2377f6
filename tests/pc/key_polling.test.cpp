// The rules of a program polling the keyboard: the passes its interrupts owe
// it before a key test may sleep, and the hidden screen's stop.
#include "pc/key_polling.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/terminal/terminal_headless.h"

namespace {

// Interrupts taken in order ('t' a timer tick, 'c' any other), then the key
// tests that return before one may sleep.
struct PassesCase {
    std::string interrupts;
    int passes;
};

const PassesCase passes_cases[] = {
    {"", 0},
    {"c", 1},
    {"ccc", 3},
    {"t", 1},
    {"tttttt", 1},     // ticks that ran together: one wake-up
    {"tct", 2},        // the ticks still share one
    {"cttc", 3},
    {std::string(5000, 'c'), 1024},  // no more than a receive ring's worth
};

TEST(KeyPolling, EachInterruptOwesAPassButTicksSinceThePassShareOne)
{
    const pc::WorkMark work;
    for (const PassesCase& c : passes_cases) {
        SCOPED_TRACE(c.interrupts.substr(0, 8));
        pc::KeyPolling polling;
        polling.key_test_done(false, work);
        ASSERT_TRUE(polling.may_sleep(work));
        for (const char kind : c.interrupts) polling.interrupt_taken(kind == 't');
        int passes = 0;
        while (!polling.may_sleep(work) && passes <= 2000) {
            polling.key_test_done(false, work);
            ++passes;
        }
        EXPECT_EQ(passes, c.passes);
    }
}

TEST(KeyPolling, APassGivenStartsANewTickBatch)
{
    const pc::WorkMark work;
    pc::KeyPolling polling;
    polling.interrupt_taken(true);
    polling.key_test_done(false, work);
    polling.interrupt_taken(true);
    EXPECT_FALSE(polling.may_sleep(work)) << "a tick after the pass owes one of its own";
}

TEST(KeyPolling, OnlyARepeatedFailedKeyTestWithNoWorkBetweenMaySleep)
{
    pc::KeyPolling polling;
    EXPECT_FALSE(polling.may_sleep({})) << "the first key test";
    polling.key_test_done(false, {});
    EXPECT_TRUE(polling.may_sleep({}));
    EXPECT_FALSE(polling.may_sleep({1, 0, 0})) << "a cell changed since";
    EXPECT_FALSE(polling.may_sleep({0, 5, 0})) << "the cursor moved since";
    polling.other_wait();
    EXPECT_FALSE(polling.may_sleep({})) << "another wait between";
    polling.key_test_done(true, {});
    EXPECT_FALSE(polling.may_sleep({})) << "the last test found a key";
}

TEST(KeyPolling, TheHiddenScreenStopsOnlyAProgramThatSentSinceItsLastKeyWait)
{
    pc::HeadlessTerminal shown, hidden;
    hidden.resize(79, 25);
    pc::KeyPolling polling;
    EXPECT_TRUE(polling.stopped_by_hidden_screen(3, &hidden)) << "a scan from its first step";
    EXPECT_FALSE(polling.stopped_by_hidden_screen(3, &shown));
    EXPECT_FALSE(polling.stopped_by_hidden_screen(3, nullptr)) << "no terminal";
    polling.key_waited(3);
    EXPECT_FALSE(polling.stopped_by_hidden_screen(3, &hidden)) << "nothing sent since";
    EXPECT_TRUE(polling.stopped_by_hidden_screen(4, &hidden));
}

}  // namespace
