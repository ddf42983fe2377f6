// The programmed tuning step screen, reached from the main menu, on a
// headless machine with the simulated radio: the entry and its step bytes,
// the refused entries, single steps, and scans stopped by a key that arrives
// while they run.
#include "modules/kovainst.h"
#include "modules/kovamenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/kovadisp.h"
#include "modules/kovanum.h"
#include "modules/kovautil.h"
#include "pc/pc.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

constexpr std::uint8_t up = 0x48, down = 0x50, left = 0x4B, right = 0x4D, end = 0x4F;
constexpr std::uint8_t legend = 0x02, rule = 0x04, normal = 0x03;  // RFG, SBA, DFG on DBG
constexpr std::uint32_t start_10hz = 1425000;                       // the simulated radio's VFO A

// The first three commands of every accepted step: VFO A selected in a CAT bracket.
const std::vector<Bytes> opening = {caton, select_vfo_a, catoff};

Bytes step(std::uint8_t low, std::uint8_t high, std::uint8_t instruction) { return {0, 0, low, high, instruction}; }

// Screen rows 19-23, where the big numerals are.
std::vector<std::uint16_t> big_rows(const pc::ScreenImage& screen)
{
    return {screen.words.begin() + 18 * 80, screen.words.begin() + 23 * 80};
}

class StepScreen : public test::ScreenTest {
protected:
    // The screen as the operator opens it: key "2" of the main menu, which
    // has just drawn the header panel and so left the frequency in SELFREQ.
    bool open() { return run(MAINMENU); }

    void enter(const std::string& step)
    {
        pc.type("2");
        pc.type(step);
        pc.press_enter();
    }
    void press(std::uint8_t scan) { pc.press({0, scan}); }

    // A key the operator presses `ms` of virtual time from now, whatever the
    // program is doing then: how a key reaches a scan that never waits for one.
    void press_at(int ms, pc::KeyPair key)
    {
        pc::Machine& machine = pc.machine();
        machine.scheduler.at(machine.now_us() + ms * 1000LL, [&machine, key] { machine.keyboard.type(key); });
    }

    // A scan up by 12.34 kHz with the terminal made too small `small_at_ms`
    // after the screen opened and large again long after: the step under way
    // then is the last (a step takes 4.3 s), and nothing more goes to the radio.
    void scan_stops_at_the_step_under_way(int small_at_ms, std::size_t steps)
    {
        enter("12.34");
        press(right);
        pc.pause_ms(20 * 60'000);  // End comes long after the scan stopped
        press(end);
        const std::int64_t small_at_us = pc.machine().now_us() + small_at_ms * 1000LL;
        pc.resize_terminal_at(small_at_ms, 79, 25);
        pc.resize_terminal_at(10 * 60'000, 80, 25);
        press_at(30 * 60'000, {0, end});  // what would stop a scan that went on
        ASSERT_TRUE(open());

        const std::vector<Bytes> commands = pc.commands_sent();
        ASSERT_EQ((commands.size() - opening.size()) % 3, 0u);
        EXPECT_EQ((commands.size() - opening.size()) / 3, steps);
        EXPECT_LT(pc.wire().back().time_us, small_at_us + 4'300'000);
        EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, start_10hz + 1234 * steps);
        EXPECT_FALSE(pc.radio().state().cat_on);
        // The screen as it stood when End was read, long after.
        const pc::ScreenImage& at_end = pc.screens_at_key_waits().back();
        EXPECT_EQ(test::HeadlessPc::text_of(at_end, 25, 13, 34), "<\x1A>        Start Frequency scan UP");
        EXPECT_EQ(test::HeadlessPc::text_of(at_end, 8, 2, 10), steps == 1 ? " 14.26234 " : " 14.27468 ");
    }

    // Rows 19-23 as the big numerals of `freq_10hz` alone draw them.
    std::vector<std::uint16_t> big_numerals_of(std::uint32_t freq_10hz)
    {
        pc::window(2, 19, 79, 23);
        COLOURS(DFG);
        pc::clear_window();
        WORKWINDOW();
        SELFREQ = freq_10hz;
        SHOWBIGFREQ(14);
        pc::ScreenImage now;
        now.words = pc.machine().video.cells();
        return big_rows(now);
    }

    // When each command of the run began on the wire, acknowledges left out.
    std::vector<std::int64_t> command_start_times()
    {
        std::vector<std::int64_t> times;
        std::vector<std::uint8_t> out;
        for (const test::WireByte& b : pc.wire()) {
            if (!b.outgoing) continue;
            if (out.size() % 5 == 0) times.push_back(b.time_us);
            out.push_back(b.value);
        }
        std::vector<std::int64_t> starts;
        const auto blocks = test::blocks_of(out);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i] != Bytes{0, 0, 0, 0, 0x0B}) starts.push_back(times[i]);
        return starts;
    }
};

TEST_F(StepScreen, AsksForTheStepInTheValueBox)
{
    pc.type("2");
    EXPECT_FALSE(open());  // waits in the line entry
    const test::Cell cells[] = {
        {20, 4, "   - Programmable Tuning Steps Screen -    ", normal},
        {57, 6, "Programmed Step Size", legend},
        {57, 7, "\xC9" + std::string(17, '\xCD') + "\xBB", rule},
        {12, 8, "Enter desired Step Size.", legend},
        {37, 8, "\xC6" + std::string(18, '\xCD') + "\x10", legend},
        {57, 8, "\xBA", rule},
        {62, 8, "     ", legend},
        {68, 8, "KHz.", legend},
        {5, 25, "Make selection please...", 0x0E},
    };
    EXPECT_TRUE(pc.shows(cells));
    EXPECT_EQ(pc.text(2, 12, 78), std::string(78, ' '));  // the menu is gone
    EXPECT_EQ(pc.machine().console.cursor_column(), 61);   // at (62,8)
    EXPECT_EQ(pc.machine().console.cursor_row(), 7);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(StepScreen, TheStepTextBecomesTheTwoStepBytes)
{
    struct Case {
        const char* typed;
        const char* shown;  // at (62,8)
        std::uint8_t low, high;
    };
    const Case cases[] = {
        {"12.34", "12.34", 0x34, 0x12}, {"5", "5.00", 0x00, 0x05},     {".5", "0.50", 0x50, 0x00},
        {"2.5", "2.50", 0x50, 0x02},    {"1.234", "1.23", 0x23, 0x01},  // further decimals cut
        {"99", "99.00", 0x00, 0x99},    {"99.0", "99.00", 0x00, 0x99},  {"0", "0.00", 0x00, 0x00},
        {"050.5", "50.50", 0x50, 0x50}, {"0.5", "0.50", 0x50, 0x00},   {" 7 ", "7.00", 0x00, 0x07},
        {"5.", "5.00", 0x00, 0x05},     {"12.345x", "12.35", 0x34, 0x12},  // the first six characters
        {"1.239", "1.24", 0x23, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pc.clear_wire();
        enter(c.typed);
        press(up);
        press(end);
        ASSERT_TRUE(open());
        std::vector<Bytes> expected = opening;
        for (const Bytes& b : {caton, step(c.low, c.high, 0x04), catoff}) expected.push_back(b);
        EXPECT_EQ(pc.commands_sent(), expected);
        // Only the value shows in the entry's six cells: nothing of what was typed.
        EXPECT_EQ(pc.text(62, 8, 10), (c.shown + std::string(6, ' ')).substr(0, 6) + "KHz.");
    }
}

TEST_F(StepScreen, UpAndDownStepVfoAAndRedrawTheBigNumerals)
{
    enter("12.34");
    press(up);
    press(down);
    press(end);
    ASSERT_TRUE(open());
    std::vector<Bytes> expected = opening;
    for (const Bytes& b : {caton, step(0x34, 0x12, 0x04), catoff, caton, step(0x34, 0x12, 0x05), catoff}) expected.push_back(b);
    EXPECT_EQ(pc.commands_sent(), expected);
    EXPECT_EQ(test::blocks_of(pc.sent()).size(), 2 * expected.size());  // each acknowledged
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, start_10hz);

    // The key waits: the menu, the entry's six keys, then the key loop before
    // Up, before Down and before End.
    const auto& screens = pc.screens_at_key_waits();
    ASSERT_EQ(screens.size(), 10u);
    const auto after_up = screens[8];
    const auto after_down = screens[9];
    EXPECT_EQ(test::HeadlessPc::text_of(after_up, 8, 2, 10), " 14.26234 ");
    EXPECT_EQ(test::HeadlessPc::text_of(after_down, 8, 2, 10), " 14.25000 ");
    EXPECT_EQ(big_rows(after_up), big_numerals_of(start_10hz + 1234));
    EXPECT_EQ(big_rows(after_down), big_numerals_of(start_10hz));
    EXPECT_EQ(big_rows(screens[7]), big_numerals_of(start_10hz));  // before the first step
}

TEST_F(StepScreen, ShowsTheKeyLegendUnderTheStep)
{
    enter("12.34");
    EXPECT_FALSE(open());  // waits in the key loop
    EXPECT_EQ(pc.commands_sent(), opening);
    const test::Cell cells[] = {
        {12, 8, std::string(45, ' '), legend},
        {62, 8, "12.34", legend},
        {68, 8, "KHz.", legend},
        {25, 9, "  Key       Function", legend},
        {2, 10, std::string(78, '\xC4'), rule},
        {25, 11, "<\x18>        Programmed step UP", legend},
        {25, 12, "<\x19>        Programmed step DOWN", legend},
        {25, 13, "<\x1A>        Start Frequency scan UP", legend},
        {25, 14, "<\x1B>        Start Frequency scan DOWN", legend},
        {25, 16, "<Spacebar> Stop scanning", legend},
        {25, 17, "<End>      Quit to Main Menu", legend},
        {2, 18, std::string(78, '\xC4'), rule},
        {5, 25, "Make selection please...", 0x0E},
    };
    EXPECT_TRUE(pc.shows(cells));
    pc::ScreenImage now;
    now.words = pc.machine().video.cells();
    EXPECT_EQ(big_rows(now), big_numerals_of(start_10hz));
}

TEST_F(StepScreen, RefusesAStepOutsideZeroTo99OrNotAPlainNumberWithoutRadioTraffic)
{
    for (const char* typed : {"100", "-1", "99.01", "+5", "1e1", "abc", "1.2.3", "", "   ", "."}) {
        SCOPED_TRACE(typed);
        pc.clear_wire();
        pc.machine().speaker.clear_log();
        enter(typed);
        ASSERT_TRUE(open());
        const std::int64_t entered_us = pc.machine().speaker.log().front().time_us;
        EXPECT_TRUE(pc.sent().empty());
        EXPECT_TRUE(pc.shows(34, 12, " Frequency error ", 0xCF));  // row 7 of the cleared work area
        EXPECT_EQ(pc.text(57, 6, 20), std::string(20, ' '));
        EXPECT_EQ(pc.text(5, 25, 14), "Wait please...");
        const auto& log = pc.machine().speaker.log();
        EXPECT_EQ(std::vector<pc::ToneSwitch>(log.begin(), log.end()),
                  (std::vector<pc::ToneSwitch>{{entered_us, 3000}, {entered_us + 50'000, 2400}, {entered_us + 100'000, 0}}));
        EXPECT_EQ(pc.machine().now_us(), entered_us + 1'100'000);  // the warble, then a second
    }
}

TEST_F(StepScreen, AScanStopsWhenTheTerminalBecomesTooSmallAndNothingFollowsUntilItIsLargeAgain)
{
    scan_stops_at_the_step_under_way(10'000, 2);  // during the second step
}

TEST_F(StepScreen, AScanMadeTooSmallInItsFirstStepSendsNoOther)
{
    scan_stops_at_the_step_under_way(6'000, 1);
}

TEST_F(StepScreen, CapitalLettersActLikeTheCursorKeysAndLowerCaseDoesNothing)
{
    enter("12.34");
    pc.type("hpkmo H P O");
    ASSERT_TRUE(open());
    std::vector<Bytes> expected = opening;
    for (const Bytes& b : {caton, step(0x34, 0x12, 0x04), catoff, caton, step(0x34, 0x12, 0x05), catoff}) expected.push_back(b);
    EXPECT_EQ(pc.commands_sent(), expected);
}

TEST_F(StepScreen, AScanStepsUntilAKeyIsWaitingAndEndThenLeaves)
{
    struct Case {
        const char* name;
        pc::KeyPair start, stop;
        std::uint8_t instruction;
        int direction;
    };
    const Case cases[] = {
        {"Right, then End", {0, right}, {0, end}, 0x04, +1},
        {"Left, then End", {0, left}, {0, end}, 0x05, -1},
        {"capital M, then O", {'M', 0}, {'O', 0}, 0x04, +1},
        {"capital K, then O", {'K', 0}, {'O', 0}, 0x05, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.clear_wire();
        pc.radio().state().vfo_a.freq_10hz = start_10hz;
        pc.machine().speaker.clear_log();
        enter("12.34");
        pc.press(c.start);
        const std::int64_t end_at_us = pc.machine().now_us() + 20'000'000;
        press_at(20'000, c.stop);
        ASSERT_TRUE(open());  // the stop key, read by the key loop, left the screen

        const auto commands = pc.commands_sent();
        const auto starts = command_start_times();
        ASSERT_EQ(commands.size(), starts.size());
        ASSERT_GE(commands.size(), opening.size() + 6);  // at least two steps
        std::vector<Bytes> expected = opening;
        std::vector<std::int64_t> step_starts;
        for (std::size_t i = opening.size(); i < commands.size(); i += 3) {
            for (const Bytes& b : {caton, step(0x34, 0x12, c.instruction), catoff}) expected.push_back(b);
            step_starts.push_back(starts[i]);
        }
        EXPECT_EQ(commands, expected);
        const auto steps = static_cast<int>(step_starts.size());
        EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, static_cast<std::uint32_t>(static_cast<int>(start_10hz) + c.direction * 1234 * steps));
        // The key is seen once per step: no step began after it came, and the
        // last one began less than a step's length before.
        const std::int64_t period_us = step_starts[1] - step_starts[0];
        EXPECT_LT(step_starts.back(), end_at_us);
        EXPECT_GT(step_starts.back(), end_at_us - period_us);
        // Each step beeps at 4000 Hz for 30 ms, then pauses 600 ms before
        // the next one.
        std::vector<std::int64_t> beeps;
        for (const pc::ToneSwitch& t : pc.machine().speaker.log())
            if (t.frequency_hz == 4000) beeps.push_back(t.time_us);
        ASSERT_EQ(static_cast<int>(beeps.size()), steps);
        for (int i = 0; i + 1 < steps; ++i) EXPECT_EQ(step_starts[static_cast<std::size_t>(i + 1)] - beeps[static_cast<std::size_t>(i)], 630'000);
    }
}

TEST_F(StepScreen, AnArrowThatStopsAScanStartsTheOtherScan)
{
    enter("12.34");
    press(left);
    const std::int64_t right_at_us = pc.machine().now_us() + 15'000'000;
    const std::int64_t end_at_us = right_at_us + 15'000'000;
    press_at(15'000, {0, right});
    press_at(30'000, {0, end});
    ASSERT_TRUE(open());

    const auto commands = pc.commands_sent();
    const auto starts = command_start_times();
    int downs = 0, ups = 0;
    for (std::size_t i = opening.size(); i < commands.size(); i += 3) {
        SCOPED_TRACE(i);
        ASSERT_EQ(commands[i], caton);
        ASSERT_EQ(commands[i + 2], catoff);
        if (commands[i + 1] == step(0x34, 0x12, 0x05)) {
            EXPECT_EQ(ups, 0);  // the scan down comes first and ends
            EXPECT_LT(starts[i], right_at_us);
            ++downs;
        } else {
            EXPECT_EQ(commands[i + 1], step(0x34, 0x12, 0x04));
            EXPECT_GT(starts[i], right_at_us);
            EXPECT_LT(starts[i], end_at_us);
            ++ups;
        }
    }
    EXPECT_GE(downs, 2);
    EXPECT_GE(ups, 2);
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, static_cast<std::uint32_t>(static_cast<int>(start_10hz) + (ups - downs) * 1234));
    EXPECT_FALSE(pc.machine().keyboard.key_waiting());
}

TEST_F(StepScreen, WithoutSelectionTheStepIs1234AndTheConversionIsShown)
{
    SETSEL = false;
    pc.type("2");
    press(end);  // ends the wait of the diagnostic block, then leaves
    ASSERT_TRUE(open());
    EXPECT_EQ(pc.commands_sent(), opening);
    const auto& screens = pc.screens_at_key_waits();
    ASSERT_EQ(screens.size(), 2u);  // the menu, then the diagnostic block: no entry
    const auto& block = screens[1];
    const auto at = [&](int col, int row, int length) { return test::HeadlessPc::text_of(block, col, row, length); };
    EXPECT_EQ(at(62, 8, 5), "12.34");
    EXPECT_EQ(at(14, 17, 13), "4  Positions.");
    EXPECT_EQ(at(11, 18, 10), "12.34 KHz.");
    EXPECT_EQ(at(11, 19, 16), "1234  Normal BCD");
    EXPECT_EQ(at(11, 20, 18), "3412  Inverted BCD");
    EXPECT_EQ(at(12, 21, 3), "\x34 \x12");  // the raw step bytes
    EXPECT_EQ(at(17, 21, 22), "StepSet binary string.");
    EXPECT_EQ(block.attribute(11, 20), legend);  // column 12, in the colours then current
    EXPECT_EQ(at(5, 25, 25), "<Return> for Main Menu...");
    // The key that ended the wait was left for the key loop: End left at once.
    EXPECT_EQ(pc.text(25, 17, 28), "<End>      Quit to Main Menu");
}

}  // namespace
