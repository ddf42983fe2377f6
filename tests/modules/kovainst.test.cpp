// The status update screen, opened from the main menu, on a headless
// machine with the simulated radio.
#include "modules/kovainst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "modules/kovamenu.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;

class StatusScreen : public test::ScreenTest {
protected:
    // Runs the main menu once for the keys typed; true when it returned.
    bool menu() { return run(MAINMENU); }
};

TEST_F(StatusScreen, SpacebarShowsTheWholeRecordUntilAKey)
{
    pc.radio().state().memories[3].freq_10hz = 14503075;
    pc.radio().state().memory_number = 3;
    pc.type(" ");
    pc.type("1");  // ends the wait and stays for the next menu
    ASSERT_TRUE(menu());
    ASSERT_EQ(pc.screens_at_key_waits().size(), 2u);  // the menu, then the status page
    const auto& screen = pc.screens_at_key_waits()[1];
    const auto at = [&](int col, int row, int length) { return test::HeadlessPc::text_of(screen, col, row, length); };
    EXPECT_EQ(at(20, 4, 43), "         - Status Update Screen -          ");
    EXPECT_EQ(at(3, 2, 15), "LSD        MSD ");
    EXPECT_EQ(at(3, 3, 15), "00 00 00 01 00 ");
    EXPECT_EQ(at(3, 4, 15), "00 00 00 01 00 ");
    EXPECT_EQ(at(14, 8, 14), " 14.25000 MHz.");
    EXPECT_EQ(at(32, 8, 3), "USB");
    EXPECT_EQ(at(40, 8, 3), "0.0");
    EXPECT_EQ(at(47, 8, 3), "Hz.");
    EXPECT_EQ(at(60, 8, 14), " 14.25000 MHz.");
    EXPECT_EQ(at(74, 12, 2), "03");
    EXPECT_EQ(at(3, 17, 25), "Memory 03  145.03075 MHz.");
    EXPECT_EQ(at(54, 16, 20), "PTT:        Receive ");
    EXPECT_EQ(at(54, 23, 21), "Cat System: Inactive ");
    EXPECT_EQ(at(52, 13, 1), "\xC5");
    EXPECT_EQ(at(1, 13, 1), "\xC7");
    EXPECT_EQ(at(52, 24, 1), "\xCF");
    EXPECT_EQ(at(5, 25, 25), "<Return> for Main Menu...");
    // After the key the title furniture is back and the key still waits.
    EXPECT_EQ(pc.text(35, 24, 15), " Function Keys ");
    EXPECT_EQ(pc.text(18, 3, 1), "\xB3");
    EXPECT_TRUE(pc.machine().keyboard.key_waiting());
}

TEST_F(StatusScreen, StatusPageLeavesOutWhatAShortRecordDoesNotReach)
{
    struct Case {
        int length;
        bool channels, operating_mode, memories;
    };
    // The page shows the record it is given, whatever the status record holds.
    UPDATE = STRING86(std::string(86, '\x11'));
    for (const Case& c : {Case{86, true, true, true}, Case{26, true, true, false}, Case{7, false, false, false}, Case{0, false, false, false}}) {
        SCOPED_TRACE(c.length);
        STATUSPAGE(STRING86(std::string(static_cast<std::size_t>(c.length), '\x11')));
        EXPECT_EQ(pc.text(32, 8, 3) == "USB", c.channels);
        EXPECT_EQ(pc.text(56, 12, 3) == "USB", c.operating_mode);
        EXPECT_EQ(pc.text(32, 14, 3) == "USB", c.memories);
        EXPECT_EQ(pc.text(3, 14, 9), "Memory 00");
        EXPECT_EQ(pc.text(66, 16, 8), "Transmit");  // the flags are always shown, from the status record
    }
}

TEST_F(StatusScreen, SpacebarAgainToEndTheWaitAsksAgain)
{
    pc.type("  ");
    pc.press_enter();
    ASSERT_TRUE(menu());
    ASSERT_TRUE(menu());  // the waiting blank is taken at once; Enter ends the second wait
    const auto commands = pc.commands_sent();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), Bytes{0, 0, 0, 0, 1}), 2);
}

}  // namespace
