// The band mode and operating mode screens, on a headless machine with the
// simulated radio.
#include "modules/kovainst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/kovadisp.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

constexpr std::uint8_t normal = 0x03, selection = 0x02, frame = 0x04, prompt = 0x0E;

std::string pointer(int lines) { return "\xC6" + std::string(static_cast<std::size_t>(lines), '\xCD') + "\x10"; }

// A key as the keyboard gives it: a character, or 0 and a scan code.
pc::KeyPair character(char c) { return {static_cast<std::uint8_t>(c), 0}; }
pc::KeyPair scan_code(std::uint8_t scan) { return {0, scan}; }

class ModeScreens : public test::ScreenTest {
protected:
    // Keys the screens must pass over before the one that chooses.
    void press_ignored_keys()
    {
        pc.press_enter();
        pc.press({27, 0x01});
        pc.type("x5 ");
        pc.press_function_key(1);
    }
};

// ------------------------------------------------------------------ band mode

TEST_F(ModeScreens, BandModeScreenShowsTheBandPlanTheLegendAndAsks)
{
    EXPECT_FALSE(run(BANDMODESCREEN));
    EXPECT_TRUE(pc.shows(20, 4, "     - Ham/General Coverage Screen -       ", normal));
    EXPECT_TRUE(pc.shows(57, 6, "     Band Mode     ", selection));
    EXPECT_TRUE(pc.shows(57, 7, "\xC9" + std::string(17, '\xCD') + "\xBB", frame));
    EXPECT_TRUE(pc.shows(12, 6, "H", selection));
    EXPECT_TRUE(pc.shows(13, 6, " = Ham Bands, ", normal));
    EXPECT_TRUE(pc.shows(27, 6, "G", selection));
    EXPECT_TRUE(pc.shows(28, 6, " = General Coverage", normal));
    EXPECT_TRUE(pc.shows(12, 8, "Enter H or G.", normal));
    EXPECT_TRUE(pc.shows(26, 8, pointer(29), normal));
    EXPECT_TRUE(pc.shows(59, 8, "       ?        ", selection));
    EXPECT_TRUE(pc.shows(11, 12, "160 Meters      1.800 -   1.850 MHz.", selection));  // the band plan
    EXPECT_TRUE(pc.shows(5, 25, "Make selection please...", prompt));
    EXPECT_EQ(pc.machine().console.cursor_column(), 65);  // on the "?"
    EXPECT_EQ(pc.machine().console.cursor_row(), 7);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(ModeScreens, BandModeKeysSendHamBandsOrGeneralCoverage)
{
    struct Case {
        const char* name;
        pc::KeyPair key;
        std::uint8_t param;
        const char* box;
        bool general;
    };
    const Case cases[] = {
        {"G", character('G'), 0x21, "  Gen Coverage  ", true},
        {"H", character('H'), 0x20, "   Ham Bands    ", false},
        {"g", character('g'), 0x21, "  Gen Coverage  ", true},
        {"h", character('h'), 0x20, "   Ham Bands    ", false},
        {"Home", scan_code(0x47), 0x21, "  Gen Coverage  ", true},
        {"Up", scan_code(0x48), 0x20, "   Ham Bands    ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.clear_wire();
        press_ignored_keys();
        pc.press(c.key);
        ASSERT_TRUE(run(BANDMODESCREEN));
        EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, {0, 0, 0, c.param, 0x0A}, catoff}));
        EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 26}));
        EXPECT_TRUE(pc.shows(59, 8, c.box, selection));
        EXPECT_TRUE(pc.shows(5, 25, "Wait please...", prompt));
        EXPECT_EQ(pc.radio().state().general_coverage, c.general);
        EXPECT_EQ((UPDATE[FLAGBYTE] & GENCOVERAGEBIT) != 0, c.general);
    }
}

TEST_F(ModeScreens, BandModeWithoutSelectionSendsHamBandsWithoutAsking)
{
    SETSEL = false;
    pc.radio().state().general_coverage = true;
    ASSERT_TRUE(run(BANDMODESCREEN));
    EXPECT_TRUE(pc.screens_at_key_waits().empty());
    EXPECT_TRUE(pc.shows(59, 8, "   Ham Bands    ", selection));
    EXPECT_TRUE(pc.shows(11, 12, "160 Meters", selection));  // the band plan all the same
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, {0, 0, 0, 0x20, 0x0A}, catoff}));
    EXPECT_FALSE(pc.radio().state().general_coverage);
}

// ------------------------------------------------------------------ operating mode

TEST_F(ModeScreens, ModeScreenShowsTheModesAndAsks)
{
    EXPECT_FALSE(run(MODESCREEN));
    EXPECT_TRUE(pc.shows(20, 4, "          - Select Mode Screen -           ", normal));
    EXPECT_TRUE(pc.shows(57, 6, "       Mode        ", selection));
    EXPECT_TRUE(pc.shows(57, 9, "\xC8" + std::string(17, '\xCD') + "\xBC", frame));
    EXPECT_TRUE(pc.shows(12, 6, "L=LSB, U=USB, C=CW, A=AM, F=FM, K=FSK", selection));
    EXPECT_TRUE(pc.shows(12, 8, "Enter L, U, C, A, F, or K.", selection));
    EXPECT_TRUE(pc.shows(39, 8, pointer(16), selection));
    EXPECT_TRUE(pc.shows(61, 8, "     ?    ", selection));
    EXPECT_TRUE(pc.shows(5, 25, "Make selection please...", prompt));
    EXPECT_EQ(pc.machine().console.cursor_column(), 65);
    EXPECT_EQ(pc.machine().console.cursor_row(), 7);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(ModeScreens, ModeKeysSetTheModeOfTheOperatingChannel)
{
    struct Case {
        const char* name;
        pc::KeyPair key;
        std::uint8_t param;
        const char* box;
        sim::Mode mode;
        const char* header;
    };
    const Case cases[] = {
        {"L", character('L'), 0x10, " Lower SB ", sim::Mode::lsb, "LSB"},
        {"u", character('u'), 0x11, " Upper SB ", sim::Mode::usb, "USB"},
        {"C", character('C'), 0x12, "    CW    ", sim::Mode::cw, "CW "},
        {"a", character('a'), 0x13, "    AM    ", sim::Mode::am, "AM "},
        {"F", character('F'), 0x14, "    FM    ", sim::Mode::fm, "FM "},
        {"k", character('k'), 0x15, "    FSK   ", sim::Mode::fsk, "FSK"},
        {"Left", scan_code(0x4B), 0x15, "    FSK   ", sim::Mode::fsk, "FSK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.clear_wire();
        pc.radio().state().vfo_a.mode = sim::Mode::usb;
        if (c.mode == sim::Mode::usb) pc.radio().state().vfo_a.mode = sim::Mode::lsb;
        press_ignored_keys();
        pc.press(c.key);
        ASSERT_TRUE(run(MODESCREEN));
        EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, {0, 0, 0, c.param, 0x0A}, catoff}));
        EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 8}));
        EXPECT_TRUE(pc.shows(61, 8, c.box, selection));
        EXPECT_EQ(pc.radio().state().vfo_a.mode, c.mode);
        HEADERLINE();
        EXPECT_EQ(pc.text(13, 4, 3), c.header);
    }
}

TEST_F(ModeScreens, ModeScreenWithoutSelectionDrawsAndReturnsWithoutTraffic)
{
    SETSEL = false;
    ASSERT_TRUE(run(MODESCREEN));
    EXPECT_TRUE(pc.shows(12, 8, "Enter L, U, C, A, F, or K.", selection));
    EXPECT_EQ(pc.text(61, 8, 10), std::string(10, ' '));  // no question
    EXPECT_TRUE(pc.sent().empty());
}

}  // namespace
