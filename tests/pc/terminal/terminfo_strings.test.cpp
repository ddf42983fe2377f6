// The bytes that undo curses's screen modes, from the terminal's own strings.
#include "pc/terminal/terminfo_strings.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminfoStrings, ResetSequenceComesFromTheTerminalWithoutPadding)
{
    EXPECT_EQ(pc::terminal_reset_sequence({.leave_alternate_charset = "\033(B",
                                           .reset_attributes = "\033[m\017$<2>",
                                           .original_colours = "\033[39;49m",
                                           .show_cursor = "\033[?25h",
                                           .leave_alternate_screen = "\033[?1049l",
                                           .leave_keypad_transmit = "\033[?1l\033>"}),
              "\033(B\033[m\017\033[39;49m\033[?25h\033[?1049l\033[?1l\033>");
    EXPECT_EQ(pc::terminal_reset_sequence({.reset_attributes = "\033[0m"}), "\033[0m");
    EXPECT_EQ(pc::terminal_reset_sequence({}), "\033[0m\033[?25h\033[?1049l\033[?1l\033>");
    // The screen is cleared only where there is no alternate screen to leave.
    EXPECT_EQ(pc::terminal_reset_sequence({.reset_attributes = "\033[0m", .clear_screen = "\033[H\033[J$<50>"}),
              "\033[0m\033[H\033[J");
    EXPECT_EQ(pc::terminal_reset_sequence({.leave_alternate_screen = "\033[?1049l", .clear_screen = "\033[H\033[2J"}),
              "\033[?1049l");
}

}  // namespace
