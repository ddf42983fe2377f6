// The screen toolkit: the layout pieces drawn straight into video memory and
// the displays of radio values written through the console, read back cell
// by cell on a headless machine.
#include "modules/kovadisp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "tests/support/headless_pc.h"
#include "tests/support/system_state.h"

namespace {

// A row as it should read: filled with one character and attribute, with
// texts placed at their columns.
struct ExpectedRow {
    std::string text = std::string(80, ' ');
    std::vector<std::uint8_t> attributes = std::vector<std::uint8_t>(80, 0);

    ExpectedRow& fill(std::uint8_t ch, std::uint8_t attribute, int from = 1, int to = 80)
    {
        for (int col = from; col <= to; ++col) put(col, std::string(1, static_cast<char>(ch)), attribute);
        return *this;
    }
    ExpectedRow& put(int col, std::string_view s, std::uint8_t attribute)
    {
        for (std::size_t i = 0; i < s.size(); ++i) {
            text[static_cast<std::size_t>(col - 1) + i] = s[i];
            attributes[static_cast<std::size_t>(col - 1) + i] = attribute;
        }
        return *this;
    }
    // The whole row as the operator sees it: its 80 characters, and under
    // them the cells shown in ATTRIBUTE ('#'); the others stay black.
    ExpectedRow& picture(std::string_view row, std::string_view cells, std::uint8_t attribute)
    {
        if (row.size() != 80 || cells.size() != 80) ADD_FAILURE() << "a row's picture is 80 cells wide: \"" << row << "\"";
        for (std::size_t i = 0; i < std::min<std::size_t>({row.size(), cells.size(), 80}); ++i) {
            text[i] = row[i];
            attributes[i] = cells[i] == '#' ? attribute : 0;
        }
        return *this;
    }
};

::testing::AssertionResult row_is(test::HeadlessPc& pc, int row, const ExpectedRow& expected)
{
    for (int col = 1; col <= 80; ++col) {
        const auto i = static_cast<std::size_t>(col - 1);
        const auto ch = static_cast<std::uint8_t>(expected.text[i]);
        if (pc.character(col, row) != ch || pc.attribute(col, row) != expected.attributes[i])
            return ::testing::AssertionFailure() << "row " << row << " column " << col << " holds character " << int(pc.character(col, row))
                                                 << " attribute " << int(pc.attribute(col, row)) << ", not " << int(ch) << " attribute "
                                                 << int(expected.attributes[i]) << "; row reads \"" << pc.row_text(row) << "\"";
    }
    return ::testing::AssertionSuccess();
}

test::PcOptions without_peers()
{
    test::PcOptions options;
    options.com1 = test::Peer::nothing;
    return options;
}

constexpr std::uint8_t frame = 0x04, prompt = 0x0E, key_label = 0x1F;  // SBA, PFG, FKA
constexpr std::uint8_t value = 0x0F, panel_value = 0x1F, panel_label = 0x1E, normal = 0x03;

// A key bar's labels: seven cells each, the last six, at the same columns
// on every bar.
constexpr std::string_view key_label_cells =
    "#######  #######  ####### ####### ####### ####### ####### ####### ####### ######";

class Disp : public test::SystemTest {
protected:
    test::HeadlessPc pc{without_peers()};
};

// ------------------------------------------------------------------ key bars

TEST_F(Disp, FunctionKeyBarLabelsRow25AndCaptionsTheFrameEdge)
{
    pc.fill_screen('x', 0x07);
    KEYBAR("F");
    EXPECT_TRUE(row_is(pc, 25,
                       ExpectedRow{}.picture("1 HB/GC  2 Reset  3 Band\x19 4 Band\x18 5 Splt\x12 6 Clar\x1d 7 M\x1aVFO "
                                             "8 VFO\x1aM 9 Swap* 0 Exit",
                                             key_label_cells, key_label)));
    EXPECT_TRUE(row_is(pc, 24, ExpectedRow{}.fill('x', 0x07).put(35, " Function Keys ", prompt)));
}

TEST_F(Disp, PromptBarsMendTheFrameEdgeAndShowOnlyThePrompt)
{
    struct Case {
        const char* code;
        const char* prompt_text;
        bool waits;
    };
    const Case cases[] = {
        {"M", "<Return> for Main Menu...", true},
        {"S", "Make selection please...", false},
        {"W", "Wait please...", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pc.fill_screen('x', 0x07);
        KEYBAR("F");
        pc.machine().speaker.clear_log();
        if (c.waits) pc.press_enter();
        const std::int64_t start = pc.machine().now_us();
        KEYBAR(c.code);
        EXPECT_TRUE(row_is(pc, 24, ExpectedRow{}.fill('x', 0x07).fill(205, frame, 35, 49)));
        EXPECT_TRUE(row_is(pc, 25, ExpectedRow{}.put(5, c.prompt_text, prompt)));
        const auto& log = pc.machine().speaker.log();
        if (c.waits) {
            EXPECT_EQ(std::vector<pc::ToneSwitch>(log.begin(), log.end()),
                      (std::vector<pc::ToneSwitch>{{start, 2000}, {start + 100'000, 0}}));
            ASSERT_TRUE(pc.machine().keyboard.key_waiting());  // left for the menu
            EXPECT_EQ(pc::read_key(), 13);
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(pc.machine().now_us(), start);
        }
    }
}

TEST_F(Disp, ReturnPromptWaitsForAKey)
{
    KEYBAR("F");
    EXPECT_FALSE(pc.run_until_keys_run_out([] { KEYBAR("M"); }));
    ASSERT_EQ(pc.screens_at_key_waits().size(), 1u);
    EXPECT_EQ(test::HeadlessPc::text_of(pc.screens_at_key_waits()[0], 5, 25, 25), "<Return> for Main Menu...");
}

TEST_F(Disp, TwoRowKeyBarsMoveTheFrameEdgeUpToRow23)
{
    const ExpectedRow lower_edge = ExpectedRow{}.fill(205, frame).put(1, "\xc8", frame).put(80, "\xbc", frame);
    const std::string browse_keys_25 = "<Page Up>   <Page Down>   <\x18,\x19> to select   <\x11\xc4\xd9> to set VFO<A>   <End> to exit";
    const std::string browse_keys_24 = "<\x1b> Datafile Reverse Scan  <\x1a> Datafile Forward Scan  <Spacebar> stops scanning";
    ASSERT_EQ(browse_keys_25.size(), 79u);
    ASSERT_EQ(browse_keys_24.size(), 79u);
    struct Case {
        const char* code;
        ExpectedRow row23, row24, row25;
    };
    const Case cases[] = {
        {"T", ExpectedRow(lower_edge).put(35, " Function Keys ", prompt),
         ExpectedRow{}.picture("1 Help   2 Disp   3 Monit 4 RTTY  5 Heard 6 H Pak 7 V Pak 8 Disc  9 ARQ   0 Stat",
                               key_label_cells, key_label),
         ExpectedRow{}.put(1, "<Page Up> Converse    <Page Down> CMD Mode    <Home> Clear screen    <End> Exits", prompt)},
        {"V", ExpectedRow(lower_edge).put(33, " Browsing Keys ", prompt), ExpectedRow{}.put(1, browse_keys_24, prompt),
         ExpectedRow{}.put(1, browse_keys_25, prompt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pc.fill_screen('x', 0x07);
        KEYBAR(c.code);
        EXPECT_TRUE(row_is(pc, 22, ExpectedRow{}.fill('x', 0x07)));
        EXPECT_TRUE(row_is(pc, 23, c.row23));
        EXPECT_TRUE(row_is(pc, 24, c.row24));
        EXPECT_TRUE(row_is(pc, 25, c.row25));
    }
}

TEST_F(Disp, AnUnknownKeyBarCodeDrawsNothing)
{
    pc.fill_screen('x', 0x07);
    const auto before = pc.machine().video.cells();
    for (const char* code : {"X", "f", "", "FM", "m"}) {
        SCOPED_TRACE(code);
        KEYBAR(code);
        EXPECT_EQ(pc.machine().video.cells(), before);
    }
    EXPECT_TRUE(pc.machine().speaker.log().empty());
}

// ------------------------------------------------------------------ titles, frames and lines

TEST_F(Disp, CentertextCentresOnColumn41OfTheWindowInTheDefaultColours)
{
    struct Case {
        int window_left;
        std::string text;
        int screen_col;  // where the first character lands
    };
    const Case cases[] = {
        {1, std::string(43, 'T'), 20},
        {1, "abc", 40},
        {1, "abcd", 39},
        {2, std::string(43, 'T'), 21},
        {1, "", 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pc.fill_screen('x', 0x07);
        pc::window(c.window_left, 1, 80, 5);
        pc::text_color(14);
        CENTERTEXT(std::string_view(c.text), 4);
        EXPECT_TRUE(pc.shows(c.screen_col, 4, c.text, normal));
        EXPECT_EQ(pc.text(c.screen_col - 1, 4, 1), "x");
        EXPECT_EQ(pc::where_x() + c.window_left - 1, c.screen_col + static_cast<int>(c.text.size()));
        EXPECT_EQ(pc::where_y(), 4);
        EXPECT_EQ(pc.machine().console.text_attribute(), normal);
    }
}

TEST_F(Disp, DrawlineDrawsItsRunAndNothingForAnEmptyOrUnknownOne)
{
    struct Case {
        const char* kind;
        Integer x1, x2, y1, y2;
        int cells;
        int first_col, first_row, last_col, last_row;
    };
    const Case cases[] = {
        {"H", 6, 75, 11, 11, 70, 6, 11, 75, 11},
        {"H", 2, 79, 5, 0, 78, 2, 5, 79, 5},  // Y2 is not used
        {"H", 5, 5, 2, 9, 1, 5, 2, 5, 2},
        {"H", 10, 9, 3, 3, 0, 0, 0, 0, 0},
        {"V", 18, 0, 2, 4, 3, 18, 2, 18, 4},  // X2 is not used
        {"V", 1, 80, 2, 23, 22, 1, 2, 1, 23},
        {"V", 3, 3, 5, 4, 0, 0, 0, 0, 0},
        {"D", 1, 80, 1, 25, 0, 0, 0, 0, 0},
        {"h", 1, 80, 1, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.x1 << " " << c.x2 << " " << c.y1 << " " << c.y2);
        pc.fill_screen(0, 0);
        DRAWLINE(c.kind, c.x1, c.x2, c.y1, c.y2, SBA, 179);
        int cells = 0, first = -1, last = -1;
        for (int i = 0; i < 2000; ++i) {
            const int col = i % 80 + 1, row = i / 80 + 1;
            if (pc.character(col, row) == 0 && pc.attribute(col, row) == 0) continue;
            EXPECT_EQ(pc.character(col, row), 179) << "column " << col << " row " << row;
            EXPECT_EQ(pc.attribute(col, row), frame) << "column " << col << " row " << row;
            ++cells;
            if (first < 0) first = i;
            last = i;
        }
        EXPECT_EQ(cells, c.cells);
        if (c.cells > 0) {
            EXPECT_EQ(first, (c.first_row - 1) * 80 + c.first_col - 1);
            EXPECT_EQ(last, (c.last_row - 1) * 80 + c.last_col - 1);
        }
    }
}

TEST_F(Disp, FrameDrawsADoubleLineAroundRows1To24)
{
    pc.fill_screen('x', 0x07);
    DRAWFRAME(1, 80, 1, 24);
    EXPECT_TRUE(row_is(pc, 1, ExpectedRow{}.fill(205, frame).put(1, "\xc9", frame).put(80, "\xbb", frame)));
    EXPECT_TRUE(row_is(pc, 24, ExpectedRow{}.fill(205, frame).put(1, "\xc8", frame).put(80, "\xbc", frame)));
    for (int row = 2; row <= 23; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(row_is(pc, row, ExpectedRow{}.fill('x', 0x07).put(1, "\xba", frame).put(80, "\xba", frame)));
    }
    EXPECT_TRUE(row_is(pc, 25, ExpectedRow{}.fill('x', 0x07)));
}

TEST_F(Disp, DividerJoinsTheFrameOnRow5)
{
    pc.fill_screen('x', 0x07);
    DIVIDER();
    EXPECT_TRUE(row_is(pc, 5, ExpectedRow{}.fill(205, frame).put(1, "\xcc", frame).put(80, "\xb9", frame)));
    EXPECT_TRUE(row_is(pc, 4, ExpectedRow{}.fill('x', 0x07)));
    EXPECT_TRUE(row_is(pc, 6, ExpectedRow{}.fill('x', 0x07)));
}

TEST_F(Disp, FrequencyBoxIsAFrameAroundTheSeventeenCellsOfRow8)
{
    pc.fill_screen('x', 0x07);
    FREQBOX();
    const auto box = pc.machine().video.cells();
    pc.fill_screen('x', 0x07);
    DRAWFRAME(57, 75, 7, 9);
    EXPECT_EQ(pc.machine().video.cells(), box);
    EXPECT_EQ(pc.text(57, 7, 19), "\xc9" + std::string(17, '\xcd') + "\xbb");
    EXPECT_TRUE(pc.shows(58, 8, std::string(17, 'x'), 0x07));
}

// ------------------------------------------------------------------ value displays

STRING86 record_with(int pos, const std::vector<Char>& bytes)
{
    STRING86 rec;
    rec.set_length(86);
    for (Char b : bytes) rec.set(pos++, b);
    return rec;
}

TEST_F(Disp, ShowfreqWritesMegahertzWithFiveDecimalsAndKeepsTheValue)
{
    struct Case {
        std::vector<Char> bytes;
        Integer col;
        const char* digits;
        Real selfreq;
    };
    const Case cases[] = {
        {{0x01, 0x42, 0x50, 0x00}, 27, " 14.25000", 1425000},
        {{0x14, 0x50, 0x30, 0x75}, 27, "145.03075", 14503075},
        {{0x00, 0x00, 0x00, 0x01}, 27, "  0.00001", 1},
        {{0x01, 0x4A, 0x50, 0x00}, 27, " 10.05000", 1005000},  // a nibble above 9 reads as the pair 00
        {{0x01, 0x42, 0x50, 0x00}, 8, " 14.25000", 1425000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        pc.fill_screen('x', 0x07);
        SHOWFREQ(record_with(15, c.bytes), 15, c.col, 6);
        EXPECT_EQ(SELFREQ, c.selfreq);
        EXPECT_EQ(pc.machine().console.text_attribute(), normal);
        if (c.col == 8) {  // the header panel: blue, a blank after, no unit
            EXPECT_TRUE(pc.shows(8, 6, c.digits + std::string(" "), panel_value));
            EXPECT_EQ(pc.text(18, 6, 4), "xxxx");
        } else {
            EXPECT_TRUE(pc.shows(c.col, 6, c.digits, value));
            EXPECT_EQ(pc.text(c.col + 9, 6, 1), "x");
            EXPECT_TRUE(pc.shows(c.col + 10, 6, "MHz.", normal));
        }
    }
}

TEST_F(Disp, ShowmodeWritesTheTextOfTheLowThreeBits)
{
    struct Case {
        Char mode_byte;
        Integer row;
        const char* field;  // three cells at the column afterwards
        std::uint8_t attribute;
    };
    const Case cases[] = {
        {0, 6, "LSB", value}, {1, 6, "USB", value}, {2, 6, "CW ", value}, {3, 6, "AM ", value},
        {4, 6, "FM ", value}, {5, 6, "FSK", value}, {0x11, 6, "USB", value}, {4, 4, "FM ", panel_value},
        {6, 6, "xxx", 0x07}, {7, 6, "xxx", 0x07}, {0xFE, 6, "xxx", 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode_byte));
        pc.fill_screen('x', 0x07);
        SHOWMODE(record_with(20, {c.mode_byte}), 20, 49, c.row);
        EXPECT_TRUE(pc.shows(49, c.row, c.field, c.attribute));
        EXPECT_EQ(pc.machine().console.text_attribute(), normal);
    }
}

TEST_F(Disp, ShowtoneWritesTheToneInHertzOrNoneWithoutTheModule)
{
    struct Case {
        bool toneenc;
        Char code;
        const char* cells;  // ten cells from the column
    };
    const Case cases[] = {
        {true, 29, "67.0~~~Hz."},  {true, 62, "67.0~~~Hz."}, {true, 21, "91.5~~~Hz."},  {true, 30, "250.3~~Hz."},
        {true, 56, "100.0~~Hz."},  {true, 20, "0.0~~~~Hz."}, {true, 63, "0.0~~~~Hz."},  {true, 0, "0.0~~~~Hz."},
        {false, 29, "   None   "}, {false, 0, "   None   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "TONEENC " << c.toneenc << " code " << int(c.code));
        TONEENC = c.toneenc;
        pc.fill_screen('~', 0x07);
        SHOWTONE(record_with(19, {c.code}), 19, 59, 8);
        EXPECT_EQ(pc.text(59, 8, 10), c.cells);
        EXPECT_EQ(pc.attribute(59, 8), value);
        if (c.toneenc) {
            EXPECT_TRUE(pc.shows(66, 8, "Hz.", normal));
        }
        EXPECT_EQ(pc.machine().console.text_attribute(), normal);
    }
}

TEST_F(Disp, ShowmemoriesWritesTenChannelRowsOnlyFromAWholeRecord)
{
    const char* modes[] = {"LSB", "USB", "CW ", "AM ", "FM ", "FSK"};
    const char* tones[] = {"91.5", "88.5", "85.4", "82.5", "79.7", "77.0", "74.7", "71.9", "67.0", "250.3"};
    UPDATE.set_length(86);
    for (int m = 0; m <= 9; ++m) {
        const int p = 27 + 6 * m;
        UPDATE.set(p, 0x14);
        UPDATE.set(p + 1, 0x65);
        UPDATE.set(p + 2, 0x20);
        UPDATE.set(p + 3, static_cast<Char>(m << 4));  // 146.520m0 MHz
        UPDATE.set(p + 4, static_cast<Char>(21 + m));
        UPDATE.set(p + 5, static_cast<Char>(m % 6));
    }
    pc.fill_screen('x', 0x07);
    const auto before = pc.machine().video.cells();
    const STRING86 whole = UPDATE;
    UPDATE.set_length(85);
    SHOWMEMORIES(27, 86, 8, 27, 49, 59);
    EXPECT_EQ(pc.machine().video.cells(), before);

    UPDATE = whole;
    SHOWMEMORIES(27, 86, 8, 27, 49, 59);
    for (int m = 0; m <= 9; ++m) {
        SCOPED_TRACE(m);
        const int row = 8 + m;
        EXPECT_EQ(pc.text(27, row, 9), "146.520" + std::to_string(m) + "0");
        EXPECT_EQ(pc.text(37, row, 4), "MHz.");
        EXPECT_EQ(pc.text(49, row, 3), modes[m % 6]);
        EXPECT_EQ(pc.text(59, row, static_cast<int>(std::string_view(tones[m]).size())), tones[m]);
        EXPECT_EQ(pc.text(66, row, 3), "Hz.");
    }
    EXPECT_EQ(pc.row_text(7), std::string(80, 'x'));
    EXPECT_EQ(pc.row_text(18), std::string(80, 'x'));
    EXPECT_EQ(SELFREQ, 14652090);
}

TEST_F(Disp, StatusFlagsShowEachBitOnItsOwnRow)
{
    struct Case {
        Char flags;
        std::vector<const char*> texts;  // bit 0 to 7, rows 11 to 18
    };
    const Case cases[] = {
        {0x00, {"Receive ", "Ham Bands", "Enabled  ", "Inactive ", " < A >   ", "Inactive ", "Inactive ", "Inactive "}},
        {0xFF, {"Transmit", "Gen Coverage", "Inhibited", "Active   ", " < B >   ", "Active   ", "Active   ", "Active   "}},
        {0xA9, {"Transmit", "Ham Bands", "Enabled  ", "Active   ", " < A >   ", "Active   ", "Inactive ", "Active   "}},
        {0x56, {"Receive ", "Gen Coverage", "Inhibited", "Inactive ", " < B >   ", "Inactive ", "Active   ", "Inactive "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        pc.fill_screen('x', 0x07);
        UPDATE = record_with(1, {c.flags});
        SHOWSTATUSFLAGS();
        for (int bit = 0; bit < 8; ++bit) EXPECT_TRUE(pc.shows(65, 11 + bit, c.texts[static_cast<std::size_t>(bit)], value)) << "bit " << bit;
        EXPECT_EQ(pc.text(64, 11, 1), "x");
        EXPECT_EQ(pc.machine().console.text_attribute(), value);  // left in the value colours
    }
}

TEST_F(Disp, HeaderPanelShowsTheActiveChannelAndItsMode)
{
    struct Case {
        Char flags;
        Char memory;
        const char* active;  // columns 11 to 18 of row 3
        const char* mode;    // columns 3 to 17 of row 4
    };
    const Case cases[] = {
        {0x00, 3, "VFO A  \xb3", "Mode: Ham/USB  "},
        {0x10, 3, "VFO B  \xb3", "Mode: Ham/CW   "},
        {0x08, 3, "VFO A \x12\xb3", "Mode: Ham/USB  "},
        {0x18, 3, "VFO B \x12\xb3", "Mode: Ham/CW   "},
        {0x28, 3, "MEMORY \x12", "Mode: Ham/FM   "},  // the split mark lands on the separator
        {0x20, 3, "MEMORY \xb3", "Mode: Ham/FM   "},
        {0x30, 3, "MEMORY \xb3", "Mode: Ham/FM   "},  // memory recall before VFO B
        {0x20, 0, "MEMORY \xb3", "Mode: Ham/AM   "},
        {0x42, 3, "VFO A  \xb3", "Mode: Gen/USB \x1d"},
        {0x20, 12, "MEMORY \xb3", "Mode: Ham/     "},  // names no channel: no mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << int(c.flags) << " memory " << int(c.memory));
        pc.fill_screen('x', 0x07);
        DRAWLINE("V", 18, 0, 2, 4, SBA, 179);
        UPDATE = record_with(1, {c.flags, 0x01, 0x42, 0x50, 0x00, 0, 5, c.memory});
        UPDATE.set(20, 1);               // VFO A: USB
        UPDATE.set(26, 2);               // VFO B: CW
        UPDATE.set(6 * 0 + 32, 3);       // memory 0: AM
        UPDATE.set(6 * 3 + 32, 4);       // memory 3: FM
        HEADERLINE();
        EXPECT_TRUE(pc.shows(3, 2, "Freq:", panel_label));
        EXPECT_TRUE(pc.shows(8, 2, " 14.25000 ", panel_value));
        EXPECT_TRUE(pc.shows(3, 3, "Active: ", panel_label));
        EXPECT_EQ(pc.text(11, 3, 8), c.active);
        EXPECT_EQ(pc.attribute(11, 3), panel_value);
        EXPECT_EQ(pc.text(3, 4, 15), c.mode);
        EXPECT_TRUE(pc.shows(3, 4, "Mode: ", panel_label));
        EXPECT_TRUE(pc.shows(9, 4, std::string(c.mode + 6, 4), panel_value));
        EXPECT_EQ(pc.attribute(13, 4), panel_value);
        EXPECT_EQ(pc.attribute(14, 4), panel_value);
        EXPECT_EQ(pc.machine().console.text_attribute(), normal);
    }
}

TEST_F(Disp, HeaderPanelShowsOnlyTheCurrentSplitState)
{
    // The split mark after "MEMORY " lands on the separator at column 18;
    // the next header puts the separator back unless it draws the mark there.
    struct Case {
        Char flags;
        const char* active;  // columns 11 to 18 of row 3
    };
    const Case cases[] = {
        {0x00, "VFO A  \xb3"}, {0x10, "VFO B  \xb3"}, {0x08, "VFO A \x12\xb3"},
        {0x20, "MEMORY \xb3"}, {0x28, "MEMORY \x12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << int(c.flags));
        DRAWLINE("V", 18, 0, 2, 4, SBA, 179);
        UPDATE = record_with(1, {0x28, 0x01, 0x42, 0x50, 0x00, 0, 5, 3});  // memory 3, split
        HEADERLINE();
        UPDATE.set(1, c.flags);
        HEADERLINE();
        EXPECT_EQ(pc.text(11, 3, 8), c.active);
        EXPECT_EQ(pc.attribute(18, 3), c.flags == 0x28 ? panel_value : frame);
    }
}

TEST_F(Disp, HeaderPanelLeavesTheConsoleWindowOnTheLeftPanel)
{
    UPDATE = record_with(1, {0x00});
    pc.fill_screen('x', 0x07);
    HEADERLINE();
    pc::text_background(7);
    pc::clear_window();
    EXPECT_TRUE(pc.shows(1, 1, std::string(20, ' '), 0x73));
    EXPECT_TRUE(pc.shows(1, 5, std::string(20, ' '), 0x73));
    EXPECT_EQ(pc.text(21, 1, 1) + pc.text(21, 5, 1) + pc.text(1, 6, 1), "xxx");
}

// A VFO database record: mode letter at 13, display frequency at 15, offset
// sign at 23, description from 25.
PString<70> database_record(int n, char mode_letter)
{
    std::string r(70, ' ');
    r.replace(0, 8, "14694000");
    r[12] = mode_letter;
    r.replace(14, 7, "146.94" + std::to_string(n % 10));
    r[22] = '+';
    const std::string description = "Repeater number " + std::to_string(n) + " of the list";
    r.replace(24, description.size(), description);
    r.replace(68, 2, "##");  // kept, not shown
    return PString<70>(r);
}

std::string record_number(int n)
{
    const std::string digits = std::to_string(n);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits;
}

// The list line of database_record(n, letter) whose mode text is `mode`.
std::string listed_line(int n, const char* mode)
{
    std::string description = "Repeater number " + std::to_string(n) + " of the list";
    description.resize(44, ' ');
    return record_number(n) + "   146.94" + std::to_string(n % 10) + "   +   " + mode + "  " + description;
}

TEST_F(Disp, ListrecordsWritesRecordsOrOnlyTheirNumbersOnTheirRows)
{
    for (int n = 1; n <= 25; ++n) MEMARRAY[n] = database_record(n, 'F');
    DATAFILEREC = 25;
    struct Case {
        Integer page, record, count;
        int first_n, first_row, last_n;
    };
    const Case cases[] = {
        {0, 20, 1, 20, 10, 20},
        {0, 7, 1, 7, 7, 7},
        {1, 0, 10, 11, 1, 20},
        {2, 0, 10, 21, 1, 30},  // 26 to 30 lie beyond the records loaded
        {0, 30, 1, 30, 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.page << " " << c.record << " " << c.count);
        pc.fill_screen('~', 0x07);
        pc::text_color(SFG);
        LISTRECORDS(c.page, c.record, c.count);
        for (int n = c.first_n, row = c.first_row; n <= c.last_n; ++n, ++row) {
            SCOPED_TRACE(n);
            const std::string line = n <= DATAFILEREC ? listed_line(n, "FM ") : record_number(n);
            EXPECT_TRUE(pc.shows(2, row, line, value));
            EXPECT_EQ(pc.text(2 + static_cast<int>(line.size()), row, 1), "~");
        }
        const int rows = c.last_n - c.first_n + 1;
        if (c.first_row > 1) {
            EXPECT_EQ(pc.row_text(c.first_row - 1), std::string(80, '~'));
        }
        EXPECT_EQ(pc.row_text(c.first_row + rows), std::string(80, '~'));
    }
}

TEST_F(Disp, ListrecordsNamesTheModeOfEachLetter)
{
    struct Case {
        char letter;
        const char* mode;
    };
    const Case cases[] = {{'L', "LSB"}, {'U', "USB"}, {'C', "CW "}, {'A', "AM "}, {'K', "FSK"}, {'F', "FM "}, {'X', "   "}, {'f', "   "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        MEMARRAY[1] = database_record(1, c.letter);
        DATAFILEREC = 1;
        pc.fill_screen('~', 0x07);
        LISTRECORDS(0, 1, 1);
        EXPECT_EQ(pc.text(2, 1, 69), listed_line(1, c.mode));
    }
}

}  // namespace
