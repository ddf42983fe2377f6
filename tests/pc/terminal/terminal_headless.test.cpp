// The headless terminal: it keeps the picture and counts what changed.
#include "pc/terminal/terminal_headless.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessTerminal, KeepsTheLastPictureAndCountsChangedCells)
{
    pc::HeadlessTerminal terminal;
    EXPECT_FALSE(terminal.last_picture().has_value());
    EXPECT_EQ(terminal.input_fd(), -1);

    pc::ScreenImage image;
    image.words.fill(0x0720);
    terminal.present(image);
    EXPECT_EQ(terminal.cells_changed_by_last_present(), pc::screen_columns * pc::screen_rows);

    terminal.present(image);
    EXPECT_EQ(terminal.cells_changed_by_last_present(), 0);

    image.words[81] = 0x1F41;
    image.words[82] = 0x1F42;
    terminal.present(image);
    EXPECT_EQ(terminal.cells_changed_by_last_present(), 2);
    EXPECT_EQ(terminal.total_cells_changed(), pc::screen_columns * pc::screen_rows + 2);
    EXPECT_EQ(terminal.present_count(), 3);
    ASSERT_TRUE(terminal.last_picture().has_value());
    EXPECT_EQ(terminal.last_picture()->character(1, 1), 'A');
    EXPECT_EQ(terminal.last_picture()->attribute(2, 1), 0x1F);

    terminal.bell();
    terminal.bell();
    EXPECT_EQ(terminal.bell_count(), 2);
    EXPECT_TRUE(terminal.read_input().keys.empty());
}

}  // namespace
