// The set frequency screen, on a headless machine with the simulated radio.
#include "modules/kovamvfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/kovacomm_cat.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

constexpr std::uint8_t normal = 0x03, selection = 0x02, frame = 0x04, prompt = 0x0E;

bool ever_showed(const std::vector<std::string>& values, const std::string& text)
{
    return std::find(values.begin(), values.end(), text) != values.end();
}

class SetFrequency : public test::ScreenTest {
protected:
    SetFrequency() { pc.radio().state().operating = sim::Operating::vfo_b; }

    // The frequency typed and Enter, then the mode key for the screen that follows.
    void enter(const std::string& typed, const char* mode_key = "U")
    {
        pc.type(typed);
        pc.press_enter();
        pc.type(mode_key);
    }
};

TEST_F(SetFrequency, IsDrawnWithTheBandPlanAndAsks)
{
    EXPECT_FALSE(run(SETFREQSCREEN));
    EXPECT_TRUE(pc.shows(20, 4, "         - Set Frequency Screen -          ", normal));
    EXPECT_TRUE(pc.shows(57, 6, "Operating Frequency", selection));
    EXPECT_TRUE(pc.shows(57, 8, "\xBA", frame));
    EXPECT_TRUE(pc.shows(75, 8, "\xBA", frame));
    EXPECT_TRUE(pc.shows(12, 8, "Enter desired frequency.", normal));
    EXPECT_TRUE(pc.shows(37, 8, "\xC6" + std::string(18, '\xCD') + "\x10", normal));
    EXPECT_TRUE(pc.shows(60, 8, std::string(9, ' '), selection));
    EXPECT_TRUE(pc.shows(70, 8, "MHz.", normal));
    EXPECT_TRUE(pc.shows(12, 23, "70 Cm.       420.000 - 450.000 MHz.", selection));  // the band plan
    EXPECT_TRUE(pc.shows(5, 25, "Make selection please...", prompt));
    EXPECT_EQ(pc.machine().console.cursor_column(), 59);
    EXPECT_EQ(pc.machine().console.cursor_row(), 7);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(SetFrequency, EntriesSetVfoAFromTheirDigitsAndTheModeScreenFollows)
{
    struct Case {
        const char* typed;
        const char* mode_key;
        Bytes command;
        const char* shown;  // at (58,8), rounded to five decimals, alone before "MHz."
        std::uint32_t freq_10hz;
        sim::Mode mode;
    };
    const Case cases[] = {
        {"145.03075", "F", {0x75, 0x30, 0x50, 0x14, 0x08}, " 145.03075", 14503075, sim::Mode::fm},
        {"14.250", "U", {0x00, 0x50, 0x42, 0x01, 0x08}, "  14.25000", 1425000, sim::Mode::usb},
        {"7", "l", {0x00, 0x00, 0x70, 0x00, 0x08}, "   7.00000", 700000, sim::Mode::lsb},
        {"7.05", "C", {0x00, 0x50, 0x70, 0x00, 0x08}, "   7.05000", 705000, sim::Mode::cw},
        {".5", "A", {0x00, 0x00, 0x05, 0x00, 0x08}, "   0.50000", 50000, sim::Mode::am},
        {"145.", "F", {0x00, 0x00, 0x50, 0x14, 0x08}, " 145.00000", 14500000, sim::Mode::fm},
        {"0145.03", "F", {0x00, 0x30, 0x50, 0x14, 0x08}, " 145.03000", 14503000, sim::Mode::fm},
        // The sixth decimal is cut from the digits sent and rounded only on screen.
        {"145.030759", "F", {0x75, 0x30, 0x50, 0x14, 0x08}, " 145.03076", 14503075, sim::Mode::fm},
        {" 14.25 ", "K", {0x00, 0x50, 0x42, 0x01, 0x08}, "  14.25000", 1425000, sim::Mode::fsk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pc.clear_wire();
        pc.radio().state().operating = sim::Operating::vfo_b;
        const sim::Channel vfo_b = pc.radio().state().vfo_b;
        enter(c.typed, c.mode_key);
        const auto& value_cells = pc.watch(58, 8, 16);
        ASSERT_TRUE(run(SETFREQSCREEN));
        // CAT stays on around the mode screen, which brackets its own command.
        const Bytes mode_command = pc.commands_sent().at(4);
        EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, c.command, caton, mode_command, catoff, catoff}));
        EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 5, 5, 86, 8, 86}));
        EXPECT_TRUE(ever_showed(value_cells, c.shown + std::string("  MHz.")));
        EXPECT_EQ(pc.radio().state().operating, sim::Operating::vfo_a);
        EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, c.freq_10hz);
        EXPECT_EQ(pc.radio().state().vfo_a.mode, c.mode);
        EXPECT_EQ(pc.radio().state().vfo_b, vfo_b);
        EXPECT_FALSE(pc.radio().state().cat_on);
    }
}

TEST_F(SetFrequency, RefusedEntriesBlinkInTheBoxAndNothingIsSent)
{
    // Outside the bands, no number at all, or a text whose value and digits
    // could name different frequencies.
    for (const char* typed : {"1450.3", "30", "14503075", "0", "", "abc", "-7", "+14.25", "1e1", "14.2.5", "."}) {
        SCOPED_TRACE(typed);
        pc.type(typed);
        pc.press_enter();
        const auto& box = pc.watch(58, 8, 17);
        const std::int64_t start_us = pc.machine().now_us();
        ASSERT_TRUE(run(SETFREQSCREEN));
        EXPECT_TRUE(pc.sent().empty());
        EXPECT_TRUE(FREQERRORFLAG);
        EXPECT_TRUE(ever_showed(box, " Frequency error "));
        EXPECT_TRUE(pc.shows(58, 8, std::string(17, ' '), 0x00));  // blanked after the alarm
        EXPECT_GE(pc.machine().now_us() - start_us, 1'600'000);    // the warble and the blinking
        EXPECT_TRUE(pc.shows(5, 25, "Wait please...", prompt));
    }
    EXPECT_EQ(pc.radio().state().vfo_b.freq_10hz, 705000u);
    EXPECT_EQ(pc.radio().state().operating, sim::Operating::vfo_b);
}

TEST_F(SetFrequency, CharactersTypedAfterTheTenthAreNotTaken)
{
    enter("145.0307599999");
    ASSERT_TRUE(run(SETFREQSCREEN));
    const auto& at_enter = pc.screens_at_key_waits().at(14);  // all typed, Enter next
    EXPECT_EQ(test::HeadlessPc::text_of(at_enter, 60, 8, 14), "145.030759MHz.");
    EXPECT_EQ(pc.commands_sent().at(2), (Bytes{0x75, 0x30, 0x50, 0x14, 0x08}));
}

TEST_F(SetFrequency, WithoutSelectionSetsTheTestFrequencyAndShowsEachStage)
{
    SETSEL = false;
    const auto& rows = pc.watch(1, 17, 5 * 80);
    const auto& band_plan_row = pc.watch(11, 12, 10);
    ASSERT_TRUE(run(SETFREQSCREEN));
    EXPECT_TRUE(pc.screens_at_key_waits().empty());
    // The mode screen without selection sends nothing of its own.
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, {0x75, 0x30, 0x50, 0x14, 0x08}, catoff}));
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 14503075u);

    const auto block = std::find_if(rows.begin(), rows.end(), [](const std::string& s) { return s.find("Positions.") != std::string::npos; });
    ASSERT_NE(block, rows.end());
    const auto row = [&](int r, int col, std::size_t length) { return block->substr(static_cast<std::size_t>((r - 17) * 80 + col - 1), length); };
    EXPECT_EQ(row(17, 20, 13), "8  Positions.");
    EXPECT_EQ(row(18, 11, 27), " 145.03075  MHz. (FreqTune)");
    EXPECT_EQ(row(19, 13, 30), "14503075  Normal BCD (FreqInt)");
    EXPECT_EQ(row(20, 13, 32), "75305014  Inverted BCD (LSDFreq)");
    EXPECT_EQ(row(21, 14, 7), std::string("\x75 \x30 \x50 \x14", 7));
    EXPECT_EQ(row(21, 23, 29), "BCD string LSD->MSD (FreqSet)");
    EXPECT_FALSE(ever_showed(band_plan_row, "160 Meters"));
}

TEST_F(SetFrequency, ARadioThatStopsAnsweringAfterTheFrequencyAbandonsTheMode)
{
    // The radio falls silent while the mode screen waits for its key.
    const auto take_key = pc.machine().on_input_wait;
    pc.machine().on_input_wait = [this, take_key] {
        if (pc.commands_sent().size() == 3) pc.radio().faults().silent = true;
        take_key();
    };
    enter("21.2", "C");
    pc.press_enter();  // for the failure screen
    EXPECT_THROW(run(SETFREQSCREEN), OPERATIONABANDONED);
    const auto commands = pc.commands_sent();
    ASSERT_GE(commands.size(), 6u);
    EXPECT_EQ(std::vector<Bytes>(commands.begin(), commands.begin() + 6),
              (std::vector<Bytes>{caton, select_vfo_a, {0x00, 0x00, 0x12, 0x02, 0x08}, caton, caton, caton}));
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 2120000u);
    EXPECT_EQ(pc.radio().state().vfo_a.mode, sim::Mode::usb);  // the mode was never sent
}

}  // namespace
