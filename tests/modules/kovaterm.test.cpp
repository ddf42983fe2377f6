// The TNC terminal on a headless machine: the simulated radio on COM1 and,
// on COM2, either the simulated TNC or bytes a test makes arrive.
#include "modules/kovaterm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovainst.h"
#include "pc/pc.h"
#include "tests/support/cat_commands.h"
#include "tests/support/headless_pc.h"
#include "tests/support/serial_ports.h"
#include "tests/support/system_state.h"

namespace {

using test::Bytes;
using namespace test::cat;

constexpr pc::KeyPair home_key{0, 0x47}, end_key{0, 0x4F}, page_up{0, 0x49}, page_down{0, 0x51}, up_key{0, 0x48};
constexpr pc::KeyPair ctrl_backspace{0x7F, 0x0E};  // the PC's only key for DEL
constexpr std::uint8_t received_attr = 0x02, typed_attr = 0x07;  // TRFG, TTFG on DBG
constexpr std::int64_t tnc_byte_us = 8333;                        // 1200 baud, 10 bits
constexpr std::int64_t tick_us = pc::timer_divisor * 1'000'000 / pc::timer_input_hz;

test::PcOptions on_com2(test::Peer peer)
{
    test::PcOptions options;
    options.com2 = peer;
    return options;
}

Bytes bytes_of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

class Terminal : public test::SystemTest {
protected:
    explicit Terminal(test::Peer tnc = test::Peer::nothing) : pc(on_com2(tnc))
    {
        test::open_radio_port();
        test::open_terminal_port();
        TITLEPANEL();
    }
    ~Terminal() override { COMMEXITPROC(); }

    // Runs the terminal for the keys typed; true when it ended.
    bool terminal() { return pc.run_until_keys_run_out(TNCTERMINAL); }

    // TNC bytes reaching the terminal port one byte time apart from at_us.
    void arrive_at(std::int64_t at_us, std::string_view text)
    {
        for (const char c : text) {
            const auto byte = static_cast<std::uint8_t>(c);
            pc.machine().scheduler.at(at_us, [this, byte] { pc.machine().com[1]->line_received(byte); });
            at_us += tnc_byte_us;
        }
    }
    // TNC bytes that came while nobody looked: waiting in the ring now.
    void arrived(std::string_view text)
    {
        for (const char c : text) {
            pc.machine().com[1]->line_received(static_cast<std::uint8_t>(c));
            pc.machine().enable_interrupts();
        }
    }

    std::string window_row(int screen_row) const { return pc.text(3, screen_row, 76); }

    test::HeadlessPc pc;
};

// The text of a row with its trailing blanks left out.
std::string trimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST_F(Terminal, OpensItsScreenChecksTheRadioOnceAndGivesTheFrameBackOnEnd)
{
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_EQ(pc.commands_sent(1), (std::vector<Bytes>{caton, check, catoff}));

    ASSERT_EQ(pc.screens_at_key_waits().size(), 1u);
    const auto& open = pc.screens_at_key_waits()[0];
    const auto at = [&](int col, int row, int length) { return test::HeadlessPc::text_of(open, col, row, length); };
    EXPECT_EQ(at(20, 4, 43), " -    Terminal Node Controller Screen    - ");
    EXPECT_EQ(at(2, 18, 28), std::string(28, '\xC4'));
    EXPECT_EQ(at(30, 18, 24), " \x18 Receive \x04 Transmit \x19 ");
    EXPECT_EQ(open.attribute(29, 17), 14) << "the label in PFG";
    EXPECT_EQ(at(54, 18, 26), std::string(26, '\xC4'));
    EXPECT_EQ(at(1, 23, 3), "\xC8\xCD\xCD");
    EXPECT_EQ(at(35, 23, 15), " Function Keys ");
    EXPECT_EQ(at(1, 24, 7), "1 Help ");
    EXPECT_EQ(at(75, 24, 6), "0 Stat");
    EXPECT_EQ(at(1, 25, 20), "<Page Up> Converse  ");
    EXPECT_EQ(at(3, 2, 5), "Freq:") << "the header panel from the check";

    // Ended: the lower edge of the frame is on row 24 again.
    EXPECT_TRUE(pc.shows(1, 23, "\xBA", 4));
    EXPECT_TRUE(pc.shows(2, 23, std::string(78, ' '), 0));
    EXPECT_TRUE(pc.shows(80, 23, "\xBA", 4));
    EXPECT_TRUE(pc.shows(1, 24, "\xC8" + std::string(78, '\xCD') + "\xBC", 4));
    EXPECT_EQ(pc.machine().console.text_attribute(), 0x03) << "DFG on DBG";
    EXPECT_EQ(pc.machine().console.cursor_column(), 1) << "the work window";
    EXPECT_EQ(pc.machine().console.cursor_row(), 5);
}

TEST_F(Terminal, AnAbandonedRadioCheckGivesTheFrameBackToo)
{
    pc.radio().faults().silent = true;
    pc.press_enter();  // for the failure screen
    EXPECT_THROW(terminal(), OPERATIONABANDONED);
    EXPECT_TRUE(pc.shows(1, 23, "\xBA", 4));
    EXPECT_TRUE(pc.shows(1, 24, "\xC8\xCD\xCD", 4));
}

TEST_F(Terminal, CtrlCIsTheTncsKeyWhileTheTerminalIsOpenAndTheBreakAgainOnEveryWayOut)
{
    std::vector<bool> break_ends_program_as_sent;
    pc.on_wire_byte = [this, &break_ends_program_as_sent](const test::WireByte& b) {
        if (b.port == 2 && b.outgoing) break_ends_program_as_sent.push_back(pc.machine().break_ends_program());
    };
    pc.press(pc::ctrl_c_key);
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_EQ(pc.sent(2), bytes_of("\x03"));
    EXPECT_EQ(break_ends_program_as_sent, std::vector<bool>{false});
    EXPECT_TRUE(pc.machine().break_ends_program()) << "after End";

    pc.radio().faults().silent = true;
    pc.press_enter();  // for the failure screen
    EXPECT_THROW(terminal(), OPERATIONABANDONED);
    EXPECT_TRUE(pc.machine().break_ends_program()) << "after the abandoned check";
}

struct KeyCase {
    const char* name;
    pc::KeyPair key;
    std::vector<std::string> lines;  // in the transmit window, from its first row
    std::string sent;
};

const KeyCase key_cases[] = {
    {"F1", {0, 0x3B}, {"Help..."}, "H\r"},
    {"F2", {0, 0x3C}, {"Display TNC parameters..."}, "DISP Z\r"},
    {"F3", {0, 0x3D}, {"Monitor mode = ALL"}, "M 6\r"},
    {"F4", {0, 0x3E}, {"Start BAUDOT mode", "RTTY Baud rate = 45", "Wide Shift = OFF"}, "BA\rRB 45\rWI OFF\r"},
    {"F5", {0, 0x3F}, {"Stations Heard:"}, "MH\r"},
    {"F6", {0, 0x40}, {"Start PACKET mode", "Set VHF OFF", "Set baud to 300"}, "PA\rV OFF\rHB 300\r"},
    {"F7", {0, 0x41}, {"Start PACKET mode", "Set VHF ON", "Set baud to 1200"}, "PA\rV ON\rHB 1200\r"},
    {"F8", {0, 0x42}, {"Disconnect."}, "\x03\x44\r"},
    {"F9", {0, 0x43}, {"Start AMTOR mode..."}, "AL\r"},
    {"F10", {0, 0x44}, {"Channel STATUS:"}, "CS\r"},
    {"PgUp", page_up, {"CONVERSE mode..."}, "CONV\r"},
    {"PgDn", page_down, {"COMMAND mode..."}, "\x03\r"},
    {"Up: no action", up_key, {}, ""},
};

TEST_F(Terminal, KeysWriteTheirLinesAndSendTheirCommandLines)
{
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        pc.clear_wire();
        pc.press(c.key);
        pc.press(end_key);
        ASSERT_TRUE(terminal());
        EXPECT_EQ(pc.sent(2), bytes_of(c.sent));
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_TRUE(pc.shows(3, 19 + static_cast<int>(i), c.lines[i], typed_attr));
        EXPECT_EQ(trimmed(window_row(19 + static_cast<int>(c.lines.size()))), "");
    }
}

TEST_F(Terminal, F4Spaces12MsAfterEachCharacterAndClicksAfterEachLine)
{
    pc.press_function_key(4);
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    std::vector<std::int64_t> times;
    for (const test::WireByte& b : pc.wire())
        if (b.port == 2) times.push_back(b.time_us);
    ASSERT_EQ(times.size(), 16u);  // BA CR RB 45 CR WI OFF CR
    const std::vector<std::int64_t> gaps_ms = [&] {
        std::vector<std::int64_t> gaps;
        for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back((times[i] - times[i - 1]) / 1000);
        return gaps;
    }();
    EXPECT_EQ(gaps_ms, (std::vector<std::int64_t>{12, 12, 30, 12, 12, 12, 12, 12, 30, 12, 12, 12, 12, 12, 12}));

    std::vector<pc::ToneSwitch> clicks;
    for (const pc::ToneSwitch& s : pc.machine().speaker.log())
        if (s.time_us >= times.front()) clicks.push_back(s);
    const std::int64_t cr[] = {times[2], times[8], times[15]};
    EXPECT_EQ(clicks, (std::vector<pc::ToneSwitch>{{cr[0], 1000}, {cr[0] + 30'000, 0}, {cr[1], 1000}, {cr[1] + 30'000, 0},
                                                   {cr[2], 1000}, {cr[2] + 30'000, 0}}));
}

TEST_F(Terminal, ReceivedCharactersLoseTheirTopBitAndTheHiddenOnesLeaveNoTrace)
{
    arrived(std::string_view("\xC1\x00\x7F\x80\xFF" "B", 6));
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_TRUE(pc.shows(3, 6, "AB", received_attr));
    EXPECT_EQ(trimmed(window_row(6)), "AB");
}

TEST_F(Terminal, TypingGoesOutAtOnceWithTheEchoInTheTransmitWindow)
{
    pc.type("ab");
    pc.press_enter();
    pc.type("c");
    pc.press(ctrl_backspace);
    pc.type("d");
    pc.press(up_key);  // an extended key: back to the start of the line
    pc.type("e");
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_EQ(pc.sent(2), bytes_of("ab\rc\x7F" "de")) << "one CR for Enter, DEL sent";
    EXPECT_TRUE(pc.shows(3, 19, "ab", typed_attr));
    EXPECT_TRUE(pc.shows(3, 20, "ed", typed_attr)) << "the echo went to the next line, DEL left none";
    std::vector<std::int64_t> times;
    for (const test::WireByte& b : pc.wire())
        if (b.port == 2) times.push_back(b.time_us);
    EXPECT_EQ(times.front(), times.back()) << "no wait after a typed character";
}

TEST_F(Terminal, HomeClearsTheReceiveWindowAndTypingGoesOnAtTheStartOfItsLine)
{
    arrived("hello\r\nworld");
    arrive_at(30'000'000, "Z");
    pc.type("xy");
    pc.press(home_key);
    pc.pause_ms(40'000);
    pc.type("q");
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_TRUE(pc.shows(3, 6, "Z", received_attr));
    EXPECT_EQ(trimmed(window_row(6)), "Z");
    EXPECT_EQ(trimmed(window_row(7)), "");
    EXPECT_EQ(trimmed(window_row(19)), "qy");
}

TEST_F(Terminal, TheReceiveWindowScrollsAtItsTwelfthLineAndTheTransmitWindowAtItsFourth)
{
    std::string lines;
    for (int i = 1; i <= 12; ++i) lines += "line " + std::to_string(i) + "\r\n";
    arrived(lines);
    for (const char* typed : {"t1", "t2", "t3", "t4"}) {
        pc.type(typed);
        pc.press_enter();
    }
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_EQ(trimmed(window_row(6)), "line 2");
    EXPECT_EQ(trimmed(window_row(16)), "line 12");
    EXPECT_EQ(trimmed(window_row(17)), "");
    EXPECT_EQ(trimmed(window_row(19)), "t2");
    EXPECT_EQ(trimmed(window_row(21)), "t4");
    EXPECT_EQ(trimmed(window_row(22)), "");
    EXPECT_EQ(pc.text(30, 18, 11), " \x18 Receive ") << "each scrolls inside its own window";
}

TEST_F(Terminal, CharactersThatWaitedInTheRingAreAllShownOnEntryAtOnce)
{
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += std::string(60, static_cast<char>('a' + i)) + "\r\n";
    arrived(lines);
    EXPECT_FALSE(terminal());  // runs until it waits for a key
    for (int i = 0; i < 10; ++i) EXPECT_EQ(trimmed(window_row(6 + i)), std::string(60, static_cast<char>('a' + i)));
    // The radio check ended with CAT off's reply wait; the 620 characters
    // took no time after it, not a timer tick each.
    std::int64_t last_to_radio = 0;
    for (const test::WireByte& b : pc.wire())
        if (b.port == 1 && b.outgoing) last_to_radio = b.time_us;
    const std::int64_t check_ended = last_to_radio + (20 + 86 * 15) * 1000;
    EXPECT_LT(pc.machine().now_us() - check_ended, tick_us);
}

TEST_F(Terminal, EveryByteValueAndEscapeSequenceBecomesCellsAndNothingElseChanges)
{
    std::string all;
    for (int v = 0; v < 256; ++v) all += static_cast<char>(v);
    const std::string escapes = "\r\n\x1b[2J\x1b[H\x1b]0;owned\x07\x1b[31mred\x1b[0m\x1b" "c";
    constexpr std::int64_t arrival_us = 20'000'000;
    arrive_at(arrival_us, all + escapes);
    std::array<std::uint16_t, 2000> before{};
    pc.machine().scheduler.at(arrival_us - 1, [&] { before = pc.machine().video.cells(); });
    pc.pause_ms(60'000);
    EXPECT_FALSE(terminal());
    ASSERT_FALSE(pc.screens_at_key_waits().empty());
    const pc::ScreenImage& after = pc.screens_at_key_waits().back();  // still in the terminal

    const auto range = [](int first, int last) {
        std::string s;
        for (int v = first; v <= last; ++v) s += static_cast<char>(v);
        return s;
    };
    // 00h and 7Fh are not shown, BEL only sounds; BS, LF and CR move the
    // cursor (BS back onto 06h, LF down, CR to the left edge); every other
    // value is its glyph, the upper half as the lower.
    const std::string first_row = range(1, 5) + "\x09";
    const std::string control_row = range(0x0E, 0x1F) + range(0x20, 0x59);
    const std::string expected[] = {
        first_row,
        control_row,
        range(0x5A, 0x7E) + first_row,
        control_row,
        range(0x5A, 0x7E),
        "\x1b[2J\x1b[H\x1b]0;owned\x1b[31mred\x1b[0m\x1b" "c",
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trimmed(test::HeadlessPc::text_of(after, 3, 6 + i, 76)), expected[i]);
        for (std::size_t col = 0; col < expected[i].size(); ++col)
            ASSERT_EQ(after.attribute(static_cast<int>(col) + 2, 5 + i), received_attr) << "column " << col + 3;
    }
    for (int row = 12; row <= 17; ++row) EXPECT_EQ(trimmed(test::HeadlessPc::text_of(after, 3, row, 76)), "");
    for (int cell = 0; cell < 2000; ++cell) {
        const int col = cell % 80 + 1, row = cell / 80 + 1;
        if (col >= 3 && col <= 78 && row >= 6 && row <= 17) continue;  // the receive window
        ASSERT_EQ(after.words[static_cast<std::size_t>(cell)], before[static_cast<std::size_t>(cell)]) << "cell (" << col << "," << row << ")";
    }
}

TEST_F(Terminal, ATenMinuteStreamAt1200BaudIsShownWithoutLoss)
{
    // Numbered lines of 60 characters, back to back for ten minutes from
    // the moment the terminal is opened (its radio check included).
    constexpr std::int64_t stream_us = 600'000'000;
    const auto line_text = [](int n) {
        std::string s = std::to_string(100000 + n).substr(1) + " ";
        for (int i = 0; s.size() < 60; ++i) s += static_cast<char>('A' + (n * 7 + i) % 26);
        return s;
    };
    int lines_sent = 0;
    std::function<void(std::int64_t, std::size_t)> send_from;
    std::string current;
    send_from = [&](std::int64_t at_us, std::size_t index) {
        if (index == current.size()) {
            if (at_us >= stream_us) return;
            current = line_text(lines_sent++) + "\r\n";
            index = 0;
        }
        pc.machine().com[1]->line_received(static_cast<std::uint8_t>(current[index]));
        pc.machine().scheduler.at(at_us + tnc_byte_us, [&, at_us, index] { send_from(at_us + tnc_byte_us, index + 1); });
    };
    pc.machine().scheduler.at(0, [&] { send_from(0, current.size()); });

    // Each line stays in the window for six seconds: a look every two
    // seconds sees every one whole.
    std::vector<bool> seen;
    std::vector<std::string> wrong;
    std::function<void()> look = [&] {
        for (int row = 6; row <= 17; ++row) {
            if (row - 6 == pc.machine().console.where_y() - 1) continue;  // the line coming in
            const std::string text = trimmed(window_row(row));
            if (text.empty()) continue;
            const bool numbered = text.size() > 5 && std::all_of(text.begin(), text.begin() + 5, [](char c) { return c >= '0' && c <= '9'; });
            const int n = numbered ? std::stoi(text.substr(0, 5)) : 0;
            if (!numbered || text != line_text(n)) {
                wrong.push_back(text);
                continue;
            }
            if (n >= static_cast<int>(seen.size())) seen.resize(static_cast<std::size_t>(n) + 1);
            seen[static_cast<std::size_t>(n)] = true;
        }
        pc.machine().scheduler.at(pc.machine().now_us() + 2'000'000, look);
    };
    pc.machine().scheduler.at(2'000'000, look);

    pc.pause_ms(static_cast<int>(stream_us / 1000));
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_GT(lines_sent, 1100);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(lines_sent));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
    EXPECT_FALSE(TCHARREADY());
}

class TerminalAndTnc : public Terminal {
protected:
    TerminalAndTnc() : Terminal(test::Peer::tnc) {}
};

TEST_F(TerminalAndTnc, CtrlBackspaceSendsDelWhichTakesTheTypingBackOnTheTnc)
{
    pc.pause_ms(1'000);  // the sign-on
    pc.type("MYCALL W1AWX");
    pc.press(ctrl_backspace);
    pc.press_enter();
    pc.pause_ms(2'000);
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    EXPECT_EQ(pc.sent(2), bytes_of("MYCALL W1AWX\x7F\r"));
    EXPECT_EQ(pc.tnc().state().mycall, "W1AW");
    // The TNC's echo took the X back; the transmit window shows what was
    // typed, DEL leaving no mark.
    EXPECT_EQ(trimmed(window_row(10)), "PACKET>MYCALL W1AW");
    EXPECT_EQ(trimmed(window_row(11)), "MYCALL W1AW");
    EXPECT_EQ(trimmed(window_row(19)), "MYCALL W1AWX");
}

TEST_F(TerminalAndTnc, WhatTheTncSaysDuringAFunctionKeyIsShownAfterItsLines)
{
    pc.press_function_key(4);
    pc.pause_ms(5'000);
    pc.press(end_key);
    ASSERT_TRUE(terminal());
    // The sign-on came while the terminal was not running and waited in the
    // ring; the echoes and answers came while F4 was sending.
    EXPECT_EQ(trimmed(window_row(7)), "KOVA simulated multimode TNC: packet, Baudot RTTY, AMTOR");
    const std::string expected[] = {"PACKET>BA", "Now Baudot RTTY 45 baud, narrow shift", "BAUDOT>RB 45", "RBAUD 45",
                                    "BAUDOT>WI OFF", "WIDESHIFT OFF", "BAUDOT>"};
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(pc.shows(3, 10 + i, expected[i], received_attr)) << expected[i];
    EXPECT_EQ(pc.tnc().state().mode, sim::TncMode::baudot);

    std::int64_t first_sent_us = -1, last_sent_us = 0, first_echo_us = -1;
    for (const test::WireByte& b : pc.wire()) {
        if (b.port != 2) continue;
        if (b.outgoing && first_sent_us < 0) first_sent_us = b.time_us;
        if (b.outgoing) last_sent_us = b.time_us;
        if (!b.outgoing && first_sent_us >= 0 && first_echo_us < 0) first_echo_us = b.time_us;
    }
    EXPECT_GT(first_echo_us, first_sent_us);
    EXPECT_LT(first_echo_us, last_sent_us) << "the echo came while F4 was still sending";
}

}  // namespace
