// The terminal's size: the message a terminal too small for the screen
// shows instead, and the news of a new size.
#include "pc/terminal/terminal_size.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host/clock.h"

namespace {

TEST(TerminalSize, TooSmallMessageFitsTheScreenItIsShownOn)
{
    const int sizes[][2] = {{79, 25}, {80, 24}, {40, 10}, {20, 5}, {12, 2}, {5, 1}};
    for (const auto& size : sizes) {
        const int columns = size[0], rows = size[1];
        SCOPED_TRACE(testing::Message() << columns << "x" << rows);
        const std::vector<std::string> lines = pc::too_small_message(columns, rows);
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), static_cast<std::size_t>(rows));
        for (const std::string& line : lines) EXPECT_LE(line.size(), static_cast<std::size_t>(columns)) << line;
    }
    std::string joined;
    for (const std::string& line : pc::too_small_message(60, 20)) joined += line + " ";
    EXPECT_NE(joined.find("at least 80x25"), std::string::npos) << joined;
    EXPECT_NE(joined.find("60x20"), std::string::npos) << joined;
}

// A new size told between the pump's refresh and its wait must end that
// wait, not wait for the next wake-up, which may be a second away.
TEST(TerminalSize, ASizeSignalToldBeforeAWaitEndsIt)
{
    pc::SizeSignalWatch watch;
    ::raise(SIGWINCH);  // held back until the wait
    EXPECT_TRUE(watch.signalled()) << "told, though not yet taken";
    pc::RealClock clock;
    const std::int64_t deadline_us = clock.now_us() + 10'000'000;
    clock.wait({}, deadline_us);
    EXPECT_LT(clock.now_us(), deadline_us) << "the wait ran to its deadline";
    EXPECT_TRUE(watch.signalled());
    watch.clear();
    EXPECT_FALSE(watch.signalled());
}

}  // namespace
