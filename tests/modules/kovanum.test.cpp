// The big numerals, read back cell by cell from the rows the tuning-step
// screen gives them (rows 14-18 of the work window: screen rows 19-23).
#include "modules/kovanum.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "modules/kovadisp.h"
#include "modules/kovautil.h"
#include "pc/pc.h"
#include "tests/support/headless_pc.h"
#include "tests/support/system_state.h"

namespace {

constexpr std::uint8_t untouched = 0x07, numeral = 0x0F;  // the fill; SFG on DBG

// Rows 1-5 of the numerals as the 78 columns of the work window read them:
// '#' a full block, '~' a light shade, '.' a cell left as it was, and so
// is every cell past a row's end.
using BigRows = std::array<std::string, 5>;

::testing::AssertionResult shows_big(test::HeadlessPc& pc, const BigRows& expected)
{
    for (int y = 0; y < 5; ++y) {
        const int row = 19 + y;
        for (int x = 0; x < 78; ++x) {
            const int col = 2 + x;
            const std::string& cells = expected[static_cast<std::size_t>(y)];
            const char want = static_cast<std::size_t>(x) < cells.size() ? cells[static_cast<std::size_t>(x)] : '.';
            const std::uint8_t ch = want == '#' ? 219 : want == '~' ? 176 : '.';
            const std::uint8_t attribute = want == '.' ? untouched : numeral;
            if (pc.character(col, row) != ch || pc.attribute(col, row) != attribute)
                return ::testing::AssertionFailure() << "screen cell (" << col << "," << row << ") holds " << int(pc.character(col, row)) << " in "
                                                     << int(pc.attribute(col, row)) << ", not " << int(ch) << " in " << int(attribute);
        }
    }
    return ::testing::AssertionSuccess();
}

class BigNumerals : public test::SystemTest {
protected:
    BigNumerals()
    {
        pc.fill_screen('.', untouched);
        WORKWINDOW();
        COLOURS(DFG);
    }

    test::HeadlessPc pc{[] {
        test::PcOptions options;
        options.com1 = test::Peer::nothing;
        return options;
    }()};
};

TEST_F(BigNumerals, FrequencyIsDrawnGlyphByGlyphAtItsColumns)
{
    struct Case {
        Real selfreq;
        BigRows rows;
    };
    const Case cases[] = {
        {14503075,  // 145.03075: 1 4 5 at 2 12 21, point at 29, 0 3 0 at 32 41 50, mark at 58, 7 5 at 61 70
         {"...###.....##...##..#######....#######..#######..#######....#######..#######..",
          "....##.....##...##..##.........##...##.......##..##...##.........##..##.......",
          "....##.....#######..#######....##...##....#####..##...##.........##..#######..",
          "....##..........##.......##....##...##.......##..##...##.........##.......##..",
          "....##..........##..#######.##.#######..#######..#######.~~......##..#######.."}},
        {1425000,  // 14.25000: the leading blank draws nothing at 2-8
         {".............###....##...##....#######..#######..#######....#######..#######..",
          "..............##....##...##.........##..##.......##...##....##...##..##...##..",
          "..............##....#######....#######..#######..##...##....##...##..##...##..",
          "..............##.........##....##............##..##...##....##...##..##...##..",
          "..............##.........##.##.#######..#######..#######.~~.#######..#######.."}},
        {0,  // 0.00000: glyphs at positions 3 and 5-9 only
         {"....................#######....#######..#######..#######....#######..#######..",
          "....................##...##....##...##..##...##..##...##....##...##..##...##..",
          "....................##...##....##...##..##...##..##...##....##...##..##...##..",
          "....................##...##....##...##..##...##..##...##....##...##..##...##..",
          "....................#######.##.#######..#######..#######.~~.#######..#######.."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selfreq);
        pc.fill_screen('.', untouched);
        SELFREQ = c.selfreq;
        SHOWBIGFREQ(14);
        EXPECT_TRUE(shows_big(pc, c.rows));
        // Nothing outside the five rows, and the console is back in DFG on DBG.
        EXPECT_EQ(pc.row_text(18), std::string(80, '.'));
        EXPECT_EQ(pc.row_text(24), std::string(80, '.'));
        EXPECT_EQ(pc.machine().console.text_attribute(), 0x03);
    }
}

TEST_F(BigNumerals, AGlyphDrawnOverAnotherLeavesTheOlderCellsItDoesNotCover)
{
    // The union of 1 and 8, whichever comes first.
    const BigRows both = {"#######", "##.####", "#######", "##.####", "#######"};
    for (const auto& [first, second] : {std::pair{"1", "8"}, std::pair{"8", "1"}}) {
        SCOPED_TRACE(std::string(first) + " then " + second);
        pc.fill_screen('.', untouched);
        COLOURS(SFG);
        BIGDIGIT(first, 1, 14);
        BIGDIGIT(second, 1, 14);
        EXPECT_TRUE(shows_big(pc, both));
    }
}

TEST_F(BigNumerals, MarksAreTwoCellsOnTheBottomRow)
{
    struct Case {
        Integer kind;
        std::string cells;  // screen columns 11-12 of row 23
    };
    const Case cases[] = {{1, "\xDB\xDB"}, {2, "\xB2\xB2"}, {3, "\xB1\xB1"}, {4, "\xB0\xB0"}, {0, ".."}, {5, ".."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        pc.fill_screen('.', untouched);
        BIGDOT(10, 14, c.kind);
        EXPECT_EQ(pc.text(11, 23, 2), c.cells);
        EXPECT_EQ(pc.text(1, 19, 80 * 4) + pc.text(1, 23, 10) + pc.text(13, 23, 68), std::string(80 * 4 + 78, '.'));
    }
    BIGDOT(58, 14, 4);
    EXPECT_EQ(XBIT, 59);  // the last cell written
    EXPECT_EQ(YBIT, 18);
}

}  // namespace
