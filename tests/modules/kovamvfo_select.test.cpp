// The VFO/memory selection and memory channel screens and the repeater
// split, on a headless machine with the simulated radio.
#include "modules/kovamvfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "modules/kovacomm_cat.h"
#include "modules/kovamenu.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;


std::string mhz(std::uint32_t freq_10hz)
{
    char text[16];
    std::snprintf(text, sizeof text, "%9.5f", freq_10hz / 100000.0);
    return text;
}

class Selection : public test::ScreenTest {
protected:
    sim::RadioState& radio() { return pc.radio().state(); }

    // After a change to the radio: the held status record read again, as
    // the last operation before the screen would have left it.
    void record_read_again()
    {
        CATACTIVE();
        CATINACTIVE();
        pc.clear_wire();
    }

    // The radio stops answering as the program starts to send its command
    // number k (from 0, acknowledges not counted), as if unplugged then.
    void radio_falls_silent_at_command(std::size_t k)
    {
        if (pc.sent().size() > 10 * k) {
            pc.radio().faults().silent = true;
            return;
        }
        pc.machine().scheduler.at(pc.machine().now_us() + 1000, [this, k] { radio_falls_silent_at_command(k); });
    }

    const pc::ScreenImage& last_key_wait() const { return pc.screens_at_key_waits().back(); }
    std::string at_last_key_wait(int col, int row, int length) const
    {
        return test::HeadlessPc::text_of(last_key_wait(), col, row, length);
    }
};

// ------------------------------------------------------------------ VFO A, VFO B or memory

using SelectVfoScreen = Selection;

TEST_F(SelectVfoScreen, IsDrawnAndWaitsForAChoiceInTheBox)
{
    EXPECT_FALSE(run(SELECTVFOSCREEN));
    const test::Cell cells[] = {
        {20, 4, "      - Select VFO/Memory Screen -        ", 0x03},
        {58, 6, "     Selected      ", 0x02},
        {12, 6, "A=VFO A, B=VFO B, M=Memory", 0x02},
        {12, 8, "Enter A, B, or M.", 0x02},
        {30, 8, "\xC6" + std::string(25, '\xCD') + "\x10", 0x02},
        {61, 8, "     ?    ", 0x02},
        {57, 7, "\xC9" + std::string(17, '\xCD') + "\xBB", 0x04},
        {57, 9, "\xC8" + std::string(17, '\xCD') + "\xBC", 0x04},
        {5, 25, "Make selection please...", 0x0E},
    };
    EXPECT_TRUE(pc.shows(cells));
    EXPECT_EQ(pc.machine().console.cursor_column(), 65);  // on the "?"
    EXPECT_EQ(pc.machine().console.cursor_row(), 7);
    EXPECT_TRUE(pc.commands_sent().empty());
}

TEST_F(SelectVfoScreen, ALetterInEitherCaseSelectsItsVfoOrMemoryOperation)
{
    struct Case {
        const char* keys;
        sim::Operating before;
        Bytes command;
        const char* shown;
        sim::Operating after;
    };
    const Case cases[] = {
        {"A", sim::Operating::memory, select_vfo_a, "  VFO  A  ", sim::Operating::vfo_a},
        {"b", sim::Operating::vfo_a, select_vfo_b, "  VFO  B  ", sim::Operating::vfo_b},
        {"M", sim::Operating::vfo_a, select_memory, "  MEMORY  ", sim::Operating::memory},
        {"x3?\rm", sim::Operating::vfo_b, select_memory, "  MEMORY  ", sim::Operating::memory},  // other keys ignored
        {"a", sim::Operating::vfo_b, select_vfo_a, "  VFO  A  ", sim::Operating::vfo_a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        radio().operating = c.before;
        pc.clear_wire();
        pc.type(c.keys);
        ASSERT_TRUE(run(SELECTVFOSCREEN));
        EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, c.command, catoff}));
        EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 5}));
        EXPECT_TRUE(pc.shows(61, 8, c.shown, 0x02));
        EXPECT_TRUE(pc.shows(5, 25, "Wait please...", 0x0E));
        EXPECT_EQ(radio().operating, c.after);
    }
}

TEST_F(SelectVfoScreen, WithoutTheQuestionItSelectsVfoAAtOnce)
{
    SETSEL = false;
    radio().operating = sim::Operating::memory;
    ASSERT_TRUE(run(SELECTVFOSCREEN));  // no key read
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, catoff}));
    EXPECT_EQ(radio().operating, sim::Operating::vfo_a);
    EXPECT_EQ(pc.text(58, 8, 17), std::string(17, ' '));  // nothing in the box
    EXPECT_TRUE(pc.shows(5, 25, "Make selection please...", 0x0E));
}

// ------------------------------------------------------------------ memory channel

using SelectMemScreen = Selection;

TEST_F(SelectMemScreen, ListsTheTenMemoriesOfTheHeldRecordAndAsksForOne)
{
    EXPECT_FALSE(run(SELECTMEMSCREEN));
    const test::Cell cells[] = {
        {20, 4, "         - Select Memory Screen -         ", 0x03},
        {29, 10, "Current Memory Parameters ", 0x03},
        {14, 11, " Channel", 0x03},
        {30, 11, "Frequency", 0x03},
        {49, 11, "Mode", 0x03},
        {63, 11, "Tone", 0x03},
        {6, 12, std::string(70, '\xC4'), 0x04},
        {13, 13, "Memory 00", 0x02},
        {28, 13, " 14.06000", 0x0F},  // memory 0
        {38, 13, "MHz.", 0x03},
        {50, 13, "CW ", 0x0F},
        {60, 13, "0.0", 0x0F},
        {67, 13, "Hz.", 0x03},
        {13, 21, "Memory 08", 0x02},
        {28, 21, "146.94000", 0x0F},  // memory 8, a repeater output with its tone
        {50, 21, "FM ", 0x0F},
        {60, 21, "100.0", 0x0F},
        {13, 22, "Memory 09", 0x02},
        {28, 22, "446.00000", 0x0F},
        {59, 6, "Selected Memory", 0x02},
        {57, 7, "\xC9" + std::string(17, '\xCD') + "\xBB", 0x04},
        {12, 8, "Enter desired memory.", 0x02},
        {34, 8, "\xC6" + std::string(21, '\xCD') + "\x10", 0x02},
        {61, 8, "Channel", 0x02},
        {5, 25, "Make selection please...", 0x0E},
    };
    EXPECT_TRUE(pc.shows(cells));
    EXPECT_EQ(pc.character(5, 12), ' ');
    EXPECT_EQ(pc.character(76, 12), ' ');
    EXPECT_TRUE(pc.commands_sent().empty());
}

TEST_F(SelectMemScreen, ADigitRecallsThatMemoryAndShowsItsFrequency)
{
    radio().memories[0].freq_10hz = 350'000;    // positions 27-32 of the record
    radio().memories[9].freq_10hz = 44'999'000;  // positions 81-86
    record_read_again();
    struct Case {
        const char* keys;
        std::uint8_t channel;
        const char* shown;
    };
    const Case cases[] = {
        {"7", 7, "146.52000"},
        {"x A-\r0", 0, "  3.50000"},  // keys other than digits are ignored
        {"9", 9, "449.99000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        pc.clear_wire();
        pc.type(c.keys);
        ASSERT_TRUE(run(SELECTMEMSCREEN));
        EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, memory_channel(c.channel), select_memory, check, catoff}));
        EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 8, 5, 86}));
        EXPECT_EQ(pc.text(58, 8, 17), std::string("  ") + c.shown + " MHz. ");
        EXPECT_EQ(SELFREQ, static_cast<Real>(radio().memories[c.channel].freq_10hz));
        EXPECT_EQ(radio().operating, sim::Operating::memory);
        EXPECT_EQ(radio().memory_number, c.channel);
        EXPECT_TRUE(pc.shows(11, 3, "MEMORY ", 0x1F));  // the header from the new record
        EXPECT_EQ(pc.text(8, 2, 10), std::string(c.shown) + " ");
        EXPECT_FALSE(REPEATER);
    }
}

// ------------------------------------------------------------------ repeater split

class RepeaterSplit : public Selection {
protected:
    // Main menu key "9", memory `channel`, then a key for the offset display,
    // left waiting for the main menu.
    void split_from_memory(char channel)
    {
        pc.type(std::string("9") + channel + "x");
        ASSERT_TRUE(run(MAINMENU));
    }
};

TEST_F(RepeaterSplit, A2mRepeaterGetsVfoAOnItsOutputAndVfoBOnItsInput)
{
    split_from_memory('8');  // 146.94000 MHz FM with a 100.0 Hz tone, split off
    const Bytes input_146_34{0x00, 0x40, 0x63, 0x14, 0x08};
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, memory_channel(8), select_vfo_a, splittog, select_vfo_b, mtov,
                                                      input_146_34, select_vfo_a, mtov, check, check, catoff}));
    const std::vector<int> asked = pc.reply_lengths_asked();
    EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 9), (std::vector<int>{86, 8, 5, 26, 5, 26, 5, 5, 26}));

    const sim::Channel output = radio().memories[8];
    EXPECT_EQ(radio().vfo_a, output);
    EXPECT_EQ(radio().vfo_b, (sim::Channel{14'634'000, output.mode, output.tone_code}));
    EXPECT_TRUE(radio().split);
    EXPECT_EQ(radio().operating, sim::Operating::vfo_a);
    EXPECT_EQ(radio().memory_number, 8);

    EXPECT_EQ(at_last_key_wait(60, 8, 9), "146.94000");
    EXPECT_EQ(at_last_key_wait(60, 9, 9), "146.34000");
    EXPECT_EQ(at_last_key_wait(11, 3, 7), "VFO A \x12");  // the header after the display's check
    EXPECT_EQ(pc.text(11, 3, 7), "VFO A \x12");
    EXPECT_FALSE(REPEATER);
    EXPECT_TRUE(pc.machine().keyboard.key_waiting());  // the key that ended the display
}

TEST_F(RepeaterSplit, TheOffsetDisplayShowsBothFrequenciesAndTheBandPlanUntilAKey)
{
    split_from_memory('8');
    const pc::ScreenImage& screen = last_key_wait();
    const test::Cell cells[] = {
        {20, 4, "    - Repeater Offset Display Screen -    ", 0x03},
        {31, 6, "Current VFO Parameters ", 0x03},
        {6, 7, std::string(50, '\xC4'), 0x04},
        {6, 10, std::string(50, '\xC4'), 0x04},
        {10, 8, "VFO<A> - Repeater Output - Radio Receives on: ", 0x02},
        {10, 9, "VFO<B> - Repeater Input - Radio Transmits on: ", 0x02},
        {57, 7, "\xC9" + std::string(17, '\xCD') + "\xBB", 0x04},
        {57, 8, "\xBA", 0x04},
        {75, 9, "\xBA", 0x04},
        {57, 10, "\xC8" + std::string(17, '\xCD') + "\xBC", 0x04},
        {60, 8, "146.94000", 0x0F},
        {60, 9, "146.34000", 0x0F},
        {70, 8, "mHz.", 0x03},
        {70, 9, "mHz.", 0x03},
        {57, 11, "\x12", 0x0F},
        {58, 11, "Indicates Split=ON", 0x03},
        {2, 12, std::string(78, '\xCD'), 0x04},
        {23, 13, "Internal Band Plan for Repeater Offsets", 0x03},
        {14, 14, "10 Meters      -  29.500 mHz to  29.700 mHz:  -100 kHz", 0x02},
        {6, 15, std::string(70, '\xC4'), 0x04},
        {14, 16, "6 Meters       -  52.010 mHz to  52.999 mHz: +1000 kHz", 0x02},
        {14, 17, "               -  53.000 mHz to  54.000 mHz: -1000 kHz", 0x02},
        {6, 18, std::string(70, '\xC4'), 0x04},
        {14, 19, "2 Meters       - 144.600 mHz to 146.999 mHz:  -600 kHz", 0x02},
        {14, 20, "               - 147.000 mHz to 147.400 mHz:  +600 kHz", 0x02},
        {6, 21, std::string(70, '\xC4'), 0x04},
        {14, 22, "70 Centimeters - 442.000 mHz to 444.999 mHz: +5000 kHz", 0x02},
        {14, 23, "               - 445.000 mHz to 450.000 mHz: -5000 kHz", 0x02},
        {5, 25, "<Return> for Main Menu...", 0x0E},
    };
    EXPECT_TRUE(test::HeadlessPc::shows(screen, cells));
}

TEST_F(RepeaterSplit, TheBandPlanGivesTheInputAndSimplexOutsideIt)
{
    struct Case {
        std::uint32_t output, input;
    };
    const Case cases[] = {
        {14'694'000, 14'634'000}, {14'460'000, 14'400'000}, {14'700'000, 14'760'000},  // 2 m
        {14'740'000, 14'800'000}, {14'741'000, 14'741'000}, {14'459'000, 14'459'000},
        {44'499'000, 44'999'000}, {44'200'000, 44'700'000}, {44'500'000, 44'000'000},  // 70 cm
        {45'000'000, 44'500'000}, {44'199'000, 44'199'000},
        {2'962'000, 2'952'000}, {2'950'000, 2'940'000}, {2'970'000, 2'960'000},  // 10 m
        {2'949'000, 2'949'000},
        {5'252'500, 5'352'500}, {5'201'000, 5'301'000}, {5'352'500, 5'252'500},  // 6 m
        {5'300'000, 5'200'000}, {5'400'000, 5'300'000}, {5'200'000, 5'200'000},
        {1'425'000, 1'425'000},  // 20 m: no repeaters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mhz(c.output));
        radio().memories[3] = {c.output, sim::Mode::fm, sim::no_tone};
        radio().split = false;
        record_read_again();
        split_from_memory('3');
        const bool offset = c.input != c.output;
        const std::vector<Bytes> commands = pc.commands_sent();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), splittog), offset ? 1 : 0);
        EXPECT_EQ(radio().vfo_a.freq_10hz, c.output);
        EXPECT_EQ(radio().vfo_b.freq_10hz, c.input);
        EXPECT_EQ(radio().vfo_b.mode, sim::Mode::fm);
        EXPECT_EQ(radio().split, offset);
        EXPECT_EQ(at_last_key_wait(60, 8, 9), mhz(c.output));
        EXPECT_EQ(at_last_key_wait(60, 9, 9), mhz(c.input));
    }
}

TEST_F(RepeaterSplit, SplitIsToggledOnlyWhenItsStateMustChange)
{
    struct Case {
        std::uint32_t output;
        bool split_before, toggled;
    };
    const Case cases[] = {
        {14'694'000, false, true},   // an offset: on
        {14'694'000, true, false},   // already on
        {14'741'000, true, true},    // simplex: off
        {14'741'000, false, false},  // already off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mhz(c.output) + (c.split_before ? ", split on" : ", split off"));
        radio().memories[5] = {c.output, sim::Mode::fm, sim::no_tone};
        radio().split = c.split_before;
        record_read_again();
        split_from_memory('5');
        const std::vector<Bytes> commands = pc.commands_sent();
        ASSERT_GE(commands.size(), 4u);
        EXPECT_EQ(commands[3] == splittog, c.toggled);  // after CAT on, memory 5, VFO A
        EXPECT_EQ(std::count(commands.begin(), commands.end(), splittog), c.toggled ? 1 : 0);
        EXPECT_EQ(radio().split, c.split_before != c.toggled);
    }
}

TEST_F(RepeaterSplit, AnInputOutsideTheBandsIsRefusedAndLeavesVfoBAndSplitAsTheyWere)
{
    // Memories that a noisy line could have shifted out of the bands: their
    // input, the frequency itself outside the band plan, is refused.
    for (const std::uint32_t output : {3'500'000u, 0u, 46'000'000u}) {
        for (const bool split_before : {false, true}) {
            SCOPED_TRACE(mhz(output) + (split_before ? ", split on" : ", split off"));
            radio().memories[6] = {output, sim::Mode::fm, sim::no_tone};
            radio().split = split_before;
            record_read_again();
            const sim::Channel vfo_a = radio().vfo_a, vfo_b = radio().vfo_b;
            const std::vector<std::string>& box = pc.watch(58, 8, 17);
            pc.type("96");
            ASSERT_TRUE(run(MAINMENU));
            EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, memory_channel(6), check, catoff}));
            EXPECT_NE(std::find(box.begin(), box.end(), " Frequency error "), box.end());
            EXPECT_EQ(radio().vfo_a, vfo_a);
            EXPECT_EQ(radio().vfo_b, vfo_b);
            EXPECT_EQ(radio().split, split_before);
            EXPECT_FALSE(radio().cat_on);
            EXPECT_FALSE(REPEATER);
        }
    }
}

TEST_F(RepeaterSplit, AnAbandonedSetUpLeavesKey4APlainMemorySelection)
{
    // Where the radio stops answering: the command, counted from CAT on.
    struct Case {
        std::size_t failing_command;
        Bytes command;
    };
    const Case cases[] = {
        {0, caton}, {1, memory_channel(8)}, {2, select_vfo_a}, {3, splittog}, {6, {0x00, 0x40, 0x63, 0x14, 0x08}},
        {8, mtov}, {9, check},  // the display's check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing_command);
        radio().split = false;
        record_read_again();
        radio_falls_silent_at_command(c.failing_command);
        pc.type("98");
        pc.press_enter();  // for the failure screen
        EXPECT_THROW(run(MAINMENU), OPERATIONABANDONED);
        EXPECT_FALSE(REPEATER);
        const std::vector<Bytes> tried = pc.commands_sent();
        ASSERT_GE(tried.size(), c.failing_command + 3);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(tried[c.failing_command + i], c.command);  // sent three times

        pc.radio().faults().silent = false;
        pc.clear_wire();
        pc.type("47");
        ASSERT_TRUE(run(MAINMENU));  // the Enter still waiting is ignored by the menu
        EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, memory_channel(7), select_memory, check, catoff}));
        EXPECT_EQ(radio().operating, sim::Operating::memory);
        EXPECT_EQ(radio().memory_number, 7);
    }
}

}  // namespace
