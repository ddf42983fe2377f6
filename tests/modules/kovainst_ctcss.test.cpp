// The CTCSS tone screen, on a headless machine with the simulated radio.
#include "modules/kovainst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

constexpr std::uint8_t normal = 0x03, selection = 0x02, value = 0x0F, frame = 0x04, prompt = 0x0E, error = 0xCF;

class CtcssScreen : public test::ScreenTest {
protected:
    void enter(const std::string& typed)
    {
        pc.type(typed);
        pc.press_enter();
    }
    std::uint8_t tone_code() { return pc.radio().state().vfo_a.tone_code; }
};

TEST_F(CtcssScreen, IsDrawnWithTheToneTableAndAsks)
{
    EXPECT_FALSE(run(CTCSSSCREEN));
    EXPECT_TRUE(pc.shows(20, 4, "          - CTCSS Tones Screen -           ", normal));
    EXPECT_TRUE(pc.shows(57, 6, "CTCSS Tone Frequency", selection));
    EXPECT_TRUE(pc.shows(57, 7, "\xC9", frame));
    EXPECT_TRUE(pc.shows(75, 9, "\xBC", frame));
    struct Row {
        int row;
        const char* text;
    };
    const Row rows[] = {
        {11, "01. =  67.0  12. = 118.8  23. = 173.8  34. = C67.0"},
        {13, "03. =  77.0  14. = 127.3  25. = 186.2  36. = C74.7"},
        {17, "07. = 100.0  18. = 146.2  29. = 218.1  40. = C85.4"},
        {19, "09. = 107.2  20. = 156.7  31. = 233.6  42. = C91.5"},
        {20, "10. = 110.9  21. = 162.2  32. = 241.8"},
        {21, "11. = 114.8  22. = 167.9  33. = 250.3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_TRUE(pc.shows(15, r.row, r.text, selection));
    }
    EXPECT_EQ(pc.text(52, 21, 13), std::string(13, ' '));
    EXPECT_TRUE(pc.shows(18, 23, "Tones prefixed with `C' have a high Q. (Q=80)", normal));
    EXPECT_TRUE(pc.shows(8, 8, "Enter CTCSS Tone number from table:", normal));
    EXPECT_TRUE(pc.shows(5, 25, "Make selection please...", prompt));
    EXPECT_EQ(pc.machine().console.cursor_column(), 43);
    EXPECT_EQ(pc.machine().console.cursor_row(), 7);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(CtcssScreen, TheToneNumberTypedSetsThatToneInTheRadio)
{
    struct Case {
        const char* typed;
        Bytes command;
        const char* box;  // from column 59 of row 8
        std::uint8_t code;
    };
    const Case cases[] = {
        {"01", {0x00, 0x00, 0x70, 0x06, 0x0C}, "     67.0  Hz.", 62},
        {"34", {0x00, 0x01, 0x70, 0x06, 0x0C}, "     67.0 Hi-Q", 29},
        {"07", {0x00, 0x00, 0x00, 0x10, 0x0C}, "     100.0 Hz.", 56},
        {"33", {0x00, 0x00, 0x03, 0x25, 0x0C}, "     250.3 Hz.", 30},
        {"42", {0x00, 0x01, 0x15, 0x09, 0x0C}, "     91.5 Hi-Q", 21},
        {"012", {0x00, 0x00, 0x70, 0x06, 0x0C}, "     67.0  Hz.", 62},  // the first two characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pc.clear_wire();
        pc.radio().state().vfo_a.tone_code = sim::no_tone;
        enter(c.typed);
        ASSERT_TRUE(run(CTCSSSCREEN));
        EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, c.command, catoff}));
        EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 26}));
        EXPECT_EQ(pc.text(59, 8, 14), c.box);
        EXPECT_EQ(pc.attribute(64, 8), selection);
        if (c.command[1] == 0x01)
            EXPECT_TRUE(pc.shows(69, 8, "Hi-Q", selection));
        else
            EXPECT_TRUE(pc.shows(70, 8, "Hz.", normal));
        EXPECT_TRUE(pc.shows(8, 8, "CTCSS Tone has been set in radio: " + std::string(14, '\xCD') + "\x10", normal));
        EXPECT_EQ(tone_code(), c.code);
        EXPECT_EQ(UPDATE[OPERATINGBLOCK + TONEOFFSET], c.code);
    }
}

TEST_F(CtcssScreen, ANumberNotInTheTableEndsWithTheFrequencyErrorAndNoTraffic)
{
    for (const char* typed : {"1", "43", "00", "99", "", " 1", "ab"}) {
        SCOPED_TRACE(typed);
        enter(typed);
        const std::int64_t start_us = pc.machine().now_us();
        ASSERT_TRUE(run(CTCSSSCREEN));
        EXPECT_TRUE(pc.sent().empty());
        EXPECT_TRUE(pc.shows(34, 12, " Frequency error ", error));
        EXPECT_EQ(pc.text(15, 11, 5), "     ");  // the work area was cleared for the message
        EXPECT_EQ(pc.machine().now_us() - start_us, (100 + 1000) * 1000);  // the warble, then a second
        EXPECT_EQ(tone_code(), sim::no_tone);
    }
}

TEST_F(CtcssScreen, WithoutTheToneModuleNothingIsAskedOrSent)
{
    TONEENC = false;
    ASSERT_TRUE(run(CTCSSSCREEN));
    EXPECT_TRUE(pc.screens_at_key_waits().empty());
    EXPECT_TRUE(pc.shows(28, 12, " CTCSS Module not installed ", error));
    EXPECT_EQ(pc.text(15, 11, 5), "     ");
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(CtcssScreen, WithoutSelectionTheTestToneIsSetAndItsConversionShown)
{
    SETSEL = false;
    enter("34");      // read, but not used
    pc.type("x");     // ends the wait for a key after the diagnostics
    ASSERT_TRUE(run(CTCSSSCREEN));
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, {0x00, 0x00, 0x18, 0x13, 0x0C}, catoff}));
    EXPECT_EQ(tone_code(), 48);  // 131.8 Hz
    EXPECT_TRUE(pc.shows(59, 8, "     ", normal));  // no high Q
    EXPECT_TRUE(pc.shows(64, 8, "131.8", normal));
    EXPECT_TRUE(pc.shows(57, 19, "1318  Normal BCD", normal));
    EXPECT_TRUE(pc.shows(57, 20, "1813  Inverted BCD", normal));
    EXPECT_TRUE(pc.shows(58, 21, "\x18", normal));
    EXPECT_TRUE(pc.shows(60, 21, "\x13", normal));
    EXPECT_TRUE(pc.shows(63, 21, "ToneSet bin str.", normal));
    EXPECT_TRUE(pc.shows(57, 22, "Inst:", normal));
    EXPECT_TRUE(pc.shows(57, 23, "Echo:", normal));
    // The last transaction's command and echo: CAT off.
    EXPECT_TRUE(pc.shows(63, 22, "00 00 00 01 00 ", value));
    EXPECT_TRUE(pc.shows(63, 23, "00 00 00 01 00 ", value));
    EXPECT_TRUE(pc.shows(5, 25, "<Return> for Main Menu...", prompt));
    EXPECT_TRUE(pc.machine().keyboard.key_waiting());
}

}  // namespace
