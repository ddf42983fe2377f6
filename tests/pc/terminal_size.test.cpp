// The message a terminal too small for the screen shows instead.
#include "pc/terminal_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
