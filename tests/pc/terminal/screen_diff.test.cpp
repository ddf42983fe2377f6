// The difference between two pictures: what a renderer has to draw.
#include "pc/terminal/screen_diff.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace pc {
// Checks pc::changed_runs, which compares the last picture with the new one and lists the
// stretches of cells to draw, row by row. The tests start from a blank text screen, alter a few
// cells or one flag in a copy, and compare the runs with those expected. The stream operator lets
// gtest print a run that differs.
std::ostream& operator<<(std::ostream& out, const ChangedRun& run)
{
    return out << "{row " << run.row << ", column " << run.first_column << ", length " << run.length << "}";
}
}  // namespace pc

namespace {

using pc::ChangedRun;
using pc::ScreenImage;

struct Change {
    int column;
    int row;
    std::uint16_t word;
};

// 0720h is a blank, 20h, in attribute 07h.
ScreenImage text_screen()
{
    ScreenImage image;
    image.words.fill(0x0720);
    return image;
}

ScreenImage changed(ScreenImage image, const std::vector<Change>& changes)
{
    // Cells lie row after row: column 79 of row 24 is word 24 * 80 + 79 = 1999.
    for (const Change& c : changes) image.words[static_cast<std::size_t>(c.row * pc::screen_columns + c.column)] = c.word;
    return image;
}

std::vector<ChangedRun> whole_screen()
{
    std::vector<ChangedRun> runs;
    for (int row = 0; row < pc::screen_rows; ++row) runs.push_back({row, 0, pc::screen_columns});
    return runs;
}

TEST(ScreenDiff, WithoutALastPictureEverythingIsDrawn)
{
    EXPECT_EQ(pc::changed_runs(nullptr, text_screen()), whole_screen());
}

TEST(ScreenDiff, ChangingTheAdapterRedrawsEverything)
{
    const ScreenImage colour = text_screen();
    ScreenImage mono = colour;
    // The words stay equal, so the flag alone must cause the redraw.
    mono.monochrome = true;
    EXPECT_EQ(pc::changed_runs(&colour, mono), whole_screen());
}

// A Change names the column first, a ChangedRun the row: {5, 3, 0x0741} is expected as {3, 5, 1}.
struct DiffCase {
    const char* name;
    std::vector<Change> changes;
    std::vector<ChangedRun> expected;
};

TEST(ScreenDiff, ChangedCellsFormMaximalRunsPerRow)
{
    const ScreenImage before = text_screen();
    const DiffCase cases[] = {
        {"identical", {}, {}},
        {"one character", {{5, 3, 0x0741}}, {{3, 5, 1}}},
        {"one attribute only", {{5, 3, 0x1F20}}, {{3, 5, 1}}},
        {"adjacent cells merge", {{5, 3, 0x0741}, {6, 3, 0x0742}, {7, 3, 0x0743}}, {{3, 5, 3}}},
        {"a gap splits", {{5, 3, 0x0741}, {7, 3, 0x0743}}, {{3, 5, 1}, {3, 7, 1}}},
        {"no run across rows", {{79, 0, 0x0741}, {0, 1, 0x0742}}, {{0, 79, 1}, {1, 0, 1}}},
        {"both screen corners", {{0, 0, 0x0741}, {79, 24, 0x0742}}, {{0, 0, 1}, {24, 79, 1}}},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pc::changed_runs(&before, changed(before, c.changes)), c.expected);
    }
}

TEST(ScreenDiff, TheCursorIsNotPartOfTheDifference)
{
    const ScreenImage before = text_screen();
    ScreenImage after = before;
    after.cursor_column = 40;
    after.cursor_visible = false;
    EXPECT_TRUE(pc::changed_runs(&before, after).empty());
}

}  // namespace
