#include "modules/kovanum.h"

#include "modules/kovadisp.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

// The numerals, seven cells wide and five rows high, top row first: '#' is a
// cell drawn as a full block, '.' a cell left as it is.
constexpr int glyph_width = 7, glyph_height = 5;
constexpr char glyphs[10][glyph_height][glyph_width + 1] = {
    {"#######", "##...##", "##...##", "##...##", "#######"},  // 0
    {"..###..", "...##..", "...##..", "...##..", "...##.."},  // 1
    {"#######", ".....##", "#######", "##.....", "#######"},  // 2
    {"#######", ".....##", "..#####", ".....##", "#######"},  // 3
    {"##...##", "##...##", "#######", ".....##", ".....##"},  // 4
    {"#######", "##.....", "#######", ".....##", "#######"},  // 5
    {"#######", "##.....", "#######", "##...##", "#######"},  // 6
    {"#######", ".....##", ".....##", ".....##", ".....##"},  // 7
    {"#######", "##...##", "#######", "##...##", "#######"},  // 8
    {"#######", "##...##", "#######", ".....##", "#######"},  // 9
};
static_assert(sizeof glyphs / sizeof glyphs[0] == 10, "one glyph per decimal digit");

constexpr bool every_glyph_row_is_whole()
{
    for (const auto& glyph : glyphs)
        for (const auto& row : glyph)
            for (int x = 0; x < glyph_width; ++x)
                if (row[x] != '#' && row[x] != '.') return false;
    return true;
}
static_assert(every_glyph_row_is_whole(), "every glyph row has seven cells of '#' or '.'");

// The marks by KIND: the decimal point, two shades, the kilohertz mark.
constexpr Char mark_characters[4] = {FULLBLOCK, DARKSHADE, MEDIUMSHADE, LIGHTSHADE};
constexpr Integer decimal_point = 1, kilohertz_mark = 4;

// The left edge of the glyph cell for each position of the frequency text
// "fff.kkkhh"; position 4, the point, is drawn as a mark.
constexpr Integer text_columns[9] = {2, 12, 21, 29, 32, 41, 50, 61, 70};
constexpr int point_position = 4, last_kilohertz_position = 7;
constexpr Integer kilohertz_mark_column = 58;

// One cell of a numeral or mark, at the window position XBIT, YBIT.
void put_cell(Char ch)
{
    pc::go_to_xy(XBIT, YBIT);
    pc::write_char(ch);
}

}  // namespace

void SHOWBIGFREQ(Integer ROW)
{
    // MHz with five decimals, right-aligned in nine characters.
    const PString<32> formatted = DECIMALTEXT(SELFREQ / 100000.0, 5);
    const PString<255> TEXT = MULTSTRING(static_cast<Integer>(9 - formatted.length()), ' ') + formatted;

    COLOURS(SFG, DBG);
    BIGTEXT(ROW, TEXT);
    COLOURS(DFG, DBG);
}

void BIGTEXT(Integer ROW, PString<255> TEXT)
{
    const int last = TEXT.length() < 9 ? TEXT.length() : 9;
    for (int i = 1; i <= last; ++i) {
        if (TEXT[i] == ' ') continue;
        const Integer col = text_columns[i - 1];
        if (i == point_position) {
            BIGDOT(col, ROW, decimal_point);
            continue;
        }
        BIGDIGIT(TEXT.copy(i, 1), col, ROW);
        if (i == last_kilohertz_position) BIGDOT(kilohertz_mark_column, ROW, kilohertz_mark);
    }
}

void BIGDIGIT(PString<255> CH, Integer COL, Integer ROW)
{
    if (CH.empty() || CH[1] < '0' || CH[1] > '9') return;
    const auto& glyph = glyphs[CH[1] - '0'];
    for (int y = 0; y < glyph_height; ++y) {
        for (int x = 0; x < glyph_width; ++x) {
            if (glyph[y][x] != '#') continue;
            XBIT = static_cast<Integer>(COL + x);
            YBIT = static_cast<Integer>(ROW + y);
            put_cell(FULLBLOCK);
        }
    }
}

void BIGDOT(Integer COL, Integer ROW, Integer KIND)
{
    if (KIND < 1 || KIND > 4) return;
    YBIT = static_cast<Integer>(ROW + 4);
    for (int x = 0; x < 2; ++x) {
        XBIT = static_cast<Integer>(COL + x);
        put_cell(mark_characters[KIND - 1]);
    }
}
