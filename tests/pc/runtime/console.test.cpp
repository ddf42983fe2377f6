// The text console: window, cursor, colours and writing, read back from the
// video memory it writes into.  Positions in these tests are 1-based screen
// columns and rows, as the program gives them.
#include "pc/runtime/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // The whole screen filled with 'x' in attribute 07h, so that a test sees
    // which cells the console touched.
    ConsoleTest()
    {
        for (int row = 0; row < pc::screen_rows; ++row)
            for (int column = 0; column < pc::screen_columns; ++column) video.put(column, row, 'x', 0x07);
    }

    std::string text(int col, int row, int length) const
    {
        std::string s;
        for (int i = 0; i < length; ++i) s += static_cast<char>(video.character(col - 1 + i, row - 1));
        return s;
    }
    std::uint8_t attribute(int col, int row) const { return video.attribute(col - 1, row - 1); }
    // The absolute 1-based cursor.
    std::pair<int, int> cursor() const { return {console.cursor_column() + 1, console.cursor_row() + 1}; }

    pc::VideoMemory video{false};
    int bells = 0;
    pc::Console console{video, [this] { ++bells; }};
};

struct WindowCase {
    int x1, y1, x2, y2;
    bool valid;
};

const WindowCase window_cases[] = {
    {2, 6, 79, 23, true},    {1, 1, 80, 25, true},    {40, 12, 40, 12, true},  // a single cell
    {0, 6, 79, 23, false},   {2, 0, 79, 23, false},   {2, 6, 81, 23, false},
    {2, 6, 79, 26, false},   {50, 6, 49, 23, false},  {2, 20, 79, 19, false},
};

TEST_F(ConsoleTest, WindowIsTakenOnlyWhenItFitsOnTheScreen)
{
    for (const WindowCase& c : window_cases) {
        SCOPED_TRACE(testing::Message() << "window(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")");
        console.window(10, 10, 20, 15);
        console.go_to(3, 4);
        console.window(c.x1, c.y1, c.x2, c.y2);
        if (c.valid) {
            EXPECT_EQ(cursor(), std::make_pair(c.x1, c.y1));
            EXPECT_EQ(console.where_x(), 1);
            EXPECT_EQ(console.where_y(), 1);
        } else {
            // The old window and cursor stay.
            EXPECT_EQ(cursor(), std::make_pair(12, 13));
            EXPECT_EQ(console.where_x(), 3);
            EXPECT_EQ(console.where_y(), 4);
        }
    }
}

TEST_F(ConsoleTest, ClearWindowBlanksOnlyTheWindowInTheCurrentAttribute)
{
    console.window(3, 4, 6, 5);
    console.text_color(14);
    console.text_background(1);
    console.go_to(2, 2);
    console.clear_window();

    for (int row = 4; row <= 5; ++row) {
        EXPECT_EQ(text(2, row, 6), "x    x") << "row " << row;
        for (int col = 3; col <= 6; ++col) EXPECT_EQ(attribute(col, row), 0x1E) << col << "," << row;
        EXPECT_EQ(attribute(2, row), 0x07);
        EXPECT_EQ(attribute(7, row), 0x07);
    }
    EXPECT_EQ(text(2, 3, 6), "xxxxxx");
    EXPECT_EQ(text(2, 6, 6), "xxxxxx");
    EXPECT_EQ(cursor(), std::make_pair(3, 4));
}

struct GoToCase {
    int x, y;
    bool taken;
};

// In a window of 10 columns and 5 rows.
const GoToCase go_to_cases[] = {
    {1, 1, true},   {10, 5, true},  {5, 3, true},
    {0, 1, false},  {1, 0, false},  {11, 1, false}, {1, 6, false}, {-3, 2, false},
};

TEST_F(ConsoleTest, GoToOutsideTheWindowIsIgnored)
{
    for (const GoToCase& c : go_to_cases) {
        SCOPED_TRACE(testing::Message() << "go_to(" << c.x << ", " << c.y << ")");
        console.window(21, 6, 30, 10);
        console.go_to(2, 2);
        console.go_to(c.x, c.y);
        if (c.taken) {
            EXPECT_EQ(console.where_x(), c.x);
            EXPECT_EQ(console.where_y(), c.y);
            EXPECT_EQ(cursor(), std::make_pair(20 + c.x, 5 + c.y));
        } else {
            EXPECT_EQ(console.where_x(), 2);
            EXPECT_EQ(console.where_y(), 2);
        }
    }
}

struct ColourCase {
    int foreground, background;
    std::uint8_t attribute;
};

const ColourCase colour_cases[] = {
    {7, 0, 0x07},    {14, 1, 0x1E},   {15, 7, 0x7F},
    {16, 0, 0x80},   {20, 1, 0x94},   {31, 0, 0x8F},  // above 15: low four bits, blinking
    {14, 9, 0x1E},   {0, 15, 0x70},   {4, 12, 0x44},  // background: low three bits
};

TEST_F(ConsoleTest, ColoursMakeTheAttribute)
{
    for (const ColourCase& c : colour_cases) {
        SCOPED_TRACE(testing::Message() << "text_color(" << c.foreground << "), text_background(" << c.background << ")");
        console.set_text_attribute(0xCF);  // something to overwrite: blinking white on red
        console.text_color(c.foreground);
        console.text_background(c.background);
        EXPECT_EQ(console.text_attribute(), c.attribute);
        console.set_text_attribute(0xCF);
        console.text_background(c.background);
        console.text_color(c.foreground);
        EXPECT_EQ(console.text_attribute(), c.attribute) << "in the other order";
    }
}

TEST_F(ConsoleTest, WritesInTheCurrentAttribute)
{
    console.window(5, 5, 20, 8);
    console.text_color(26);
    console.text_background(2);
    console.write("Hi");
    EXPECT_EQ(text(5, 5, 3), "Hix");
    EXPECT_EQ(attribute(5, 5), 0xAA);
    EXPECT_EQ(attribute(6, 5), 0xAA);
    EXPECT_EQ(attribute(7, 5), 0x07);
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursorAndDrawNothing)
{
    console.window(11, 6, 30, 10);
    console.write("AB\rC");  // CR: back to the window's left edge
    EXPECT_EQ(text(11, 6, 3), "CBx");
    EXPECT_EQ(cursor(), std::make_pair(12, 6));

    console.write("\n");  // LF: down one line, same column
    EXPECT_EQ(cursor(), std::make_pair(12, 7));
    EXPECT_EQ(text(11, 7, 3), "xxx");

    console.write("\b\b\bD");  // BS: left, but not past the window's left edge
    EXPECT_EQ(text(11, 7, 2), "Dx");

    console.write("\a");  // BEL: the bell, and nothing on the screen
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(cursor(), std::make_pair(12, 7));
    EXPECT_EQ(text(12, 7, 1), "x");

    console.write_line("E");
    EXPECT_EQ(text(12, 7, 1), "E");
    EXPECT_EQ(cursor(), std::make_pair(11, 8));
}

TEST_F(ConsoleTest, WritingPastTheRightEdgeContinuesOnTheNextLine)
{
    console.window(31, 3, 35, 5);
    console.write("ABCDEFG");
    EXPECT_EQ(text(30, 3, 7), "xABCDEx");
    EXPECT_EQ(text(30, 4, 7), "xFGxxxx");
    EXPECT_EQ(console.where_x(), 3);
    EXPECT_EQ(console.where_y(), 2);

    console.write("HIJ");  // fills the line exactly: the cursor goes to the next one
    EXPECT_EQ(text(31, 4, 5), "FGHIJ");
    EXPECT_EQ(console.where_x(), 1);
    EXPECT_EQ(console.where_y(), 3);
}

TEST_F(ConsoleTest, MovingBelowTheLastLineScrollsOnlyTheWindow)
{
    console.window(11, 6, 15, 8);
    console.clear_window();
    console.text_background(1);
    console.write("1111\r\n2222\r\n3333\r\n4444");

    EXPECT_EQ(text(10, 5, 7), "xxxxxxx");  // above the window
    EXPECT_EQ(text(10, 6, 7), "x2222 x");
    EXPECT_EQ(text(10, 7, 7), "x3333 x");
    EXPECT_EQ(text(10, 8, 7), "x4444 x");
    EXPECT_EQ(text(10, 9, 7), "xxxxxxx");  // below the window
    EXPECT_EQ(attribute(15, 6), 0x07) << "lines move up with their attributes";
    EXPECT_EQ(attribute(15, 8), 0x17) << "the new line is cleared in the current attribute";
    EXPECT_EQ(attribute(16, 8), 0x07);
    EXPECT_EQ(console.where_y(), 3);

    console.write("55");  // wrapping at the bottom-right scrolls too
    EXPECT_EQ(text(11, 7, 5), "44445");
    EXPECT_EQ(text(11, 8, 5), "5    ");
}

struct NumberCase {
    long value;
    int width;
    const char* text;
};

const NumberCase number_cases[] = {
    {42, 0, "42"}, {42, 5, "   42"}, {-7, 3, " -7"}, {123456, 3, "123456"}, {0, 2, " 0"},
};

TEST_F(ConsoleTest, WriteNumberIsRightAlignedInItsWidth)
{
    for (const NumberCase& c : number_cases) {
        SCOPED_TRACE(testing::Message() << "write_number(" << c.value << ", " << c.width << ")");
        console.window(1, 1, 80, 1);
        console.clear_window();
        console.write_number(c.value, c.width);
        const std::string expected = c.text;
        EXPECT_EQ(text(1, 1, static_cast<int>(expected.size()) + 1), expected + " ");
    }
}

struct RealCase {
    double value;
    int width, decimals;
    const char* text;
};

const RealCase real_cases[] = {
    {14.25, 9, 5, " 14.25000"}, {145.0, 9, 5, "145.00000"}, {3.14159, 0, 2, "3.14"},
    {-1.5, 6, 1, "  -1.5"},     {7.0, 3, 0, "  7"},         {1234.5678, 4, 2, "1234.57"},
};

TEST_F(ConsoleTest, WriteRealHasItsDecimalsAndWidth)
{
    for (const RealCase& c : real_cases) {
        SCOPED_TRACE(testing::Message() << "write_real(" << c.value << ", " << c.width << ", " << c.decimals << ")");
        console.window(1, 1, 80, 1);
        console.clear_window();
        console.write_real(c.value, c.width, c.decimals);
        const std::string expected = c.text;
        EXPECT_EQ(text(1, 1, static_cast<int>(expected.size()) + 1), expected + " ");
    }
}

}  // namespace
