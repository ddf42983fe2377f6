// The main menu, its command keys and the status update screen, on a
// headless machine with the simulated radio.
#include "modules/kovainst.h"
#include "modules/kovamenu.h"

#include <gtest/gtest.h>

#include "modules/kovacomm_cat.h"
#include "modules/kovartc.h"
#include "pc/pc.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

class MainMenu : public test::ScreenTest {
protected:
    // Runs the menu once for the keys typed; true when it returned.
    bool menu() { return run(MAINMENU); }
};

TEST_F(MainMenu, IsDrawnCellByCell)
{
    EXPECT_FALSE(menu());  // waits for a key
    const test::Cell cells[] = {
        {20, 4, "               - Main Menu -               ", 0x03},
        {3, 2, "Freq:", 0x1E},
        {8, 2, " 14.25000 ", 0x1F},
        {3, 3, "Active: ", 0x1E},
        {11, 3, "VFO A ", 0x1F},
        {3, 4, "Mode: ", 0x1E},
        {9, 4, "Ham/USB", 0x1F},
        {22, 7, "<1>", 0x03},
        {27, 7, "Set Operating frequency", 0x02},
        {27, 13, "Load Memories from selected disk datafile", 0x02},
        {22, 16, "<0>", 0x03},
        {22, 17, "<+>", 0x03},
        {27, 18, "Step DN 10 Hertz in frequency", 0x02},
        {15, 20, "<Spacebar>", 0x03},
        {27, 20, "Display radio status screen", 0x02},
        {22, 22, "\x10", 0x02},
        {23, 22, "?", 0x03},
        {24, 22, "\x11  Choice", 0x02},
        {35, 24, " Function Keys ", 0x0E},
        {1, 25, "1 HB/GC", 0x1F},
        {75, 25, "0 Exit", 0x1F},
        {1, 1, "\xC9", 0x04},
        {18, 1, "\xD1", 0x04},
        {63, 5, "\xCF", 0x04},
    };
    EXPECT_TRUE(pc.shows(cells));
    EXPECT_EQ(pc.machine().console.cursor_column(), 22);  // on the "?"
    EXPECT_EQ(pc.machine().console.cursor_row(), 21);
}

TEST_F(MainMenu, PlusSendsUp10HzInsideTheCatBracketAndTheHeaderFollows)
{
    pc.type("+");
    ASSERT_TRUE(menu());
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, {0, 0, 0, 0, 2}, catoff}));
    EXPECT_EQ(test::blocks_of(pc.sent()).size(), 6u);  // each acknowledged
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 1425001u);
    EXPECT_FALSE(MAIN);
    EXPECT_FALSE(menu());
    EXPECT_EQ(pc.text(8, 2, 10), " 14.25001 ");
}

TEST_F(MainMenu, CommandKeysSendTheirSequences)
{
    const Bytes& vfo_a = select_vfo_a;
    const Bytes& memory = select_memory;
    struct Case {
        const char* key;
        std::vector<Bytes> commands;
    };
    const Case cases[] = {
        {"-", {caton, {0, 0, 0, 0, 3}, catoff}},
        {"<", {caton, {0, 0, 0, 0x80, 0x0A}, catoff}},
        {"=", {caton, vfo_a, {0, 0, 0, 0, 7}, catoff}},
        {">", {caton, vfo_a, {0, 0, 0, 0, 6}, catoff}},
        {"?", {caton, vfo_a, {0, 0, 0, 0x30, 0x0A}, catoff}},
        {"@", {caton, {0, 0, 0, 0x40, 0x0A}, catoff}},
        {"A", {caton, {0, 0, 0, 0x50, 0x0A}, vfo_a, catoff}},
        {"B", {caton, {0, 0, 0, 0x60, 0x0A}, memory, catoff}},
        {"C", {caton, {0, 0, 0, 0x70, 0x0A}, catoff}},
        {"!", {}},
        {":", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        pc.clear_wire();
        pc.type(c.key);
        ASSERT_TRUE(menu());
        EXPECT_EQ(pc.commands_sent(), c.commands);
    }
}

TEST_F(MainMenu, FunctionKeysActThroughTheirScanCodes)
{
    pc.press_function_key(3);  // 0, then "="
    ASSERT_TRUE(menu());
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, {0, 0, 0, 0, 9}, {0, 0, 0, 0, 7}, catoff}));
}

TEST_F(MainMenu, F8AsksForTheWholeRecordAfterVfoToMemory)
{
    pc.press_function_key(8);
    ASSERT_TRUE(menu());
    // The reply waits show the lengths asked for: after each acknowledge,
    // 15 ms per reply byte before the next command goes out.
    std::vector<std::int64_t> out_times;
    for (const auto& b : pc.wire())
        if (b.outgoing) out_times.push_back(b.time_us);
    ASSERT_EQ(out_times.size(), 40u);
    const auto gap_after_block = [&](int block) { return out_times[static_cast<std::size_t>(5 * block + 5)] - out_times[static_cast<std::size_t>(5 * block + 4)]; };
    EXPECT_EQ(gap_after_block(3), (20 + 86 * 15) * 1000);  // VTOM's acknowledge, 86 bytes
    EXPECT_EQ(gap_after_block(5), (20 + 5 * 15) * 1000);   // select memory's acknowledge, 5 bytes
}

TEST_F(MainMenu, KeysOutsideTheAcceptedRangeAreIgnored)
{
    pc.press_enter();
    pc.type("d");
    pc.press({27, 1});
    pc.type("D");
    ASSERT_TRUE(menu());
    EXPECT_TRUE(QUITFLAG);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(MainMenu, ARadioThatStopsAnsweringAbandonsTheKeyAndTheMenuComesBack)
{
    pc.radio().faults().silent = true;
    pc.type("+");
    pc.press_enter();  // for the failure screen
    EXPECT_THROW(menu(), OPERATIONABANDONED);
    EXPECT_FALSE(MAIN);
    EXPECT_EQ(pc.commands_sent().size(), 3u);  // CAT on, three times
}

}  // namespace
