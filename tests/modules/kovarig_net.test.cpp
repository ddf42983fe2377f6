// The rig-control bridge in the program, on a headless machine with the
// simulated radio and real clients on the loopback: queries answered at once
// from what the radio was told, without radio traffic; changes carried out
// with the keys' sequences whenever the program waits for a key off CAT and
// answered when they are done; changes that wait while the operator's own
// sequence holds CAT on, and are given up at the client's time-out; the
// record read again for a client while the main menu waits; and clients that
// misbehave.
#include "modules/kovarig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "modules/kovacomm_cat.h"
#include "modules/kovainst.h"
#include "modules/kovamenu.h"
#include "tests/support/in_directory.h"
#include "tests/support/net_client.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

constexpr pc::KeyPair esc{27, 0x01}, enter{13, 0x1C}, end{0, 0x4F}, f1{0, 0x3B};

test::PcOptions with_bridge()
{
    test::PcOptions options;
    options.rig_bridge = true;
    return options;
}

// The set-frequency command for a frequency in 10 Hz units.
Bytes frequency_command(std::uint32_t freq_10hz)
{
    Bytes command;
    for (int i = 0; i < 4; ++i, freq_10hz /= 100) command.push_back(static_cast<std::uint8_t>((freq_10hz % 100 / 10) << 4 | freq_10hz % 10));
    command.push_back(0x08);
    return command;
}
Bytes mode_command(std::uint8_t code) { return {0, 0, 0, static_cast<std::uint8_t>(0x10 + code), 0x0A}; }
const Bytes usb = mode_command(1), lsb = mode_command(0), cw = mode_command(2), fm = mode_command(4);
const Bytes f7074 = frequency_command(707400);

// Key 1's sequence for a frequency: VFO A selected and set.
std::vector<Bytes> key_one(std::uint32_t freq_10hz) { return {caton, select_vfo_a, frequency_command(freq_10hz), catoff}; }

// The main loop as the program runs it: the menu again after each key.
void main_loop()
{
    for (;;) MAINMENU();
}

// Changes a client asks for, one or more lines sent together, and the
// commands they must send.
struct Change {
    const char* lines;
    std::vector<Bytes> commands;
};

// What a client received, each piece with the virtual time it arrived at.
using Arrivals = std::vector<std::pair<std::int64_t, std::string>>;

class Bridge : public test::ScreenTest {
protected:
    Bridge() : ScreenTest(with_bridge())
    {
        // As the program's start-up has them: the radio read, the bridge started.
        RIGSTART();
        RIGSTARTED();
        // The record read again for the clients only where a test asks for it.
        pc.machine().net->set_refresh_s(0);
    }
    ~Bridge() override { RIGSTOP(); }

    // Samples what the client receives every millisecond of virtual time.
    const Arrivals& watch(test::NetClient& client)
    {
        watched_.emplace_back();
        sample(client, watched_.size() - 1);
        return watched_.back();
    }
    // The client sends `text` after this many milliseconds of the program's time.
    void send_at_ms(test::NetClient& client, int ms, std::string text)
    {
        pc.machine().scheduler.at(pc.machine().now_us() + ms * 1000LL, [&client, text] { client.send(text); });
    }
    // The radio's panel used `ms` from now, whatever the program does then.
    void at_ms(int ms, std::function<void()> action) { pc.machine().scheduler.at(pc.machine().now_us() + ms * 1000LL, std::move(action)); }
    std::int64_t now_ms() { return pc.machine().now_us() / 1000; }
    // What `client` is answered for `lines` sent while the menu waits for
    // its key, with time enough for a change or two.
    std::string answers_at_the_menu(test::NetClient& client, const std::string& lines, int wait_ms = 10000)
    {
        send_at_ms(client, 10, lines);
        pc.pause_ms(wait_ms);
        EXPECT_FALSE(run(MAINMENU));  // still waiting for its key
        return client.take();
    }
    // Each change from `client` in turn: carried out at the menu with
    // exactly its commands and each of its lines answered RPRT 0.
    void each_answered_with_its_commands(test::NetClient& client, std::span<const Change> changes)
    {
        for (const Change& change : changes) {
            SCOPED_TRACE(change.lines);
            pc.clear_wire();
            const std::string lines = std::string(change.lines) + "\n";
            std::string done;
            for (const char c : lines)
                if (c == '\n') done += "RPRT 0\n";
            EXPECT_EQ(answers_at_the_menu(client, lines), done);
            EXPECT_EQ(pc.commands_sent(), change.commands);
        }
    }
    // Key 1 with `typed` and Enter: the frequency set, and the mode screen
    // waiting for its letter with CAT on.
    void on_the_mode_screen_after(const std::string& typed)
    {
        pc.type("1" + typed);
        pc.press(enter);
    }

private:
    void sample(test::NetClient& client, std::size_t index)
    {
        if (std::string text = client.take(); !text.empty()) watched_[index].emplace_back(pc.machine().now_us(), text);
        pc.machine().scheduler.at(pc.machine().now_us() + 1000, [this, &client, index] { sample(client, index); });
    }
    std::deque<Arrivals> watched_;
};

TEST_F(Bridge, QueriesAreAnsweredAtOnceWithoutRadioTrafficAtTheMenuAndOnAScreen)
{
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    const std::int64_t sent_ms = now_ms() + 100;
    send_at_ms(client, 100, "f\nm\nv\n");
    pc.pause_ms(300);
    EXPECT_FALSE(run(MAINMENU));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, "14250000\nUSB\n2400\nVFOA\n");
    EXPECT_LE(replies[0].first / 1000 - sent_ms, 1);

    // The mode screen waits for its key.
    send_at_ms(client, 100, "+\\get_freq\n");
    pc.pause_ms(300);
    EXPECT_FALSE(run(MODESCREEN));
    EXPECT_EQ(replies.back().second, "get_freq:\nFrequency: 14250000\nRPRT 0\n");
    EXPECT_TRUE(pc.sent().empty());
    EXPECT_TRUE(pc.shows(20, 4, "          - Select Mode Screen -           ", 0x03));
}

TEST_F(Bridge, SetFrequencyRunsKeyOnesSequenceOnVfoAAndIsAnsweredWhenItIsDone)
{
    pc.radio().state().operating = sim::Operating::vfo_b;
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    const std::vector<std::string>& key_bar = pc.watch(5, 25, 14);
    send_at_ms(client, 10, "F 7074000\n");
    pc.pause_ms(6000);
    EXPECT_FALSE(run(MAINMENU));  // the menu goes on waiting for its key
    EXPECT_EQ(pc.commands_sent(), key_one(707400));
    EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 5, 5}));
    EXPECT_EQ(pc.radio().state().operating, sim::Operating::vfo_a);
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707400u);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, "RPRT 0\n");
    // The busy prompt while it ran, the function keys again after it; the
    // title area shows the new frequency.
    EXPECT_NE(std::find(key_bar.begin(), key_bar.end(), "Wait please..."), key_bar.end());
    EXPECT_EQ(pc.text(1, 25, 7), "1 HB/GC");
    EXPECT_EQ(pc.text(3, 2, 14), "Freq:  7.07400");
    EXPECT_EQ(pc.text(3, 3, 14), "Active: VFO A ");

    // The record is whole again: a query right after reads the new state.
    answers_at_the_menu(client, "f\n", 50);
    EXPECT_EQ(replies.back().second, "7074000\n");
}

TEST_F(Bridge, EachChangeSendsWhatItsKeySendsAndAChangeAlreadyMadeSendsNothing)
{
    // A change sent again right after it finds the record showing it.
    const Change changes[] = {
        {"M LSB 2400\nM LSB 0", {caton, lsb, catoff}},
        {"V VFOB\nV VFOB", {caton, select_vfo_b, catoff}},
        {"S 1 VFOB\nS 1 VFOB", {caton, select_vfo_a, splittog, catoff}},  // F5's sequence
        {"S 0 VFOA", {caton, select_vfo_a, splittog, catoff}},
        {"C 885\nC 885", {caton, {0, 0, 0x85, 0x08, 0x0C}, catoff}},
        {"C 670", {caton, {0, 0, 0x70, 0x06, 0x0C}, catoff}},
        {"E 5\nE 5", {caton, memory_channel(5), select_memory, check, catoff}},  // key 4's sequence
        {"F 14250000\nV VFOA\nF 14250000", key_one(1425000)},
    };
    test::NetClient client(pc.bridge_port());
    each_answered_with_its_commands(client, changes);
    const sim::RadioState& radio = pc.radio().state();
    EXPECT_EQ(radio.operating, sim::Operating::vfo_a);
    EXPECT_EQ(radio.memory_number, 5);
    EXPECT_FALSE(radio.split);
    EXPECT_EQ(radio.vfo_a.mode, sim::Mode::lsb);
    EXPECT_EQ(sim::tone_tenths_hz(radio.vfo_a.tone_code), 670);
    EXPECT_FALSE(radio.cat_on);
}

TEST_F(Bridge, RefusedValuesAreAnsweredAtOnceWithoutTraffic)
{
    test::NetClient client(pc.bridge_port());
    EXPECT_EQ(answers_at_the_menu(client, "F 35000000\nM CWR 0\nE 12\nT 1\n", 50), "RPRT -1\nRPRT -11\nRPRT -1\nRPRT -11\n");
    EXPECT_TRUE(pc.sent().empty());
}

// Every screen that waits for a key with the radio off CAT carries a change
// out as the menu does, and shows the new record as far as it shows it,
// its title, key bar and cursor as they were.
TEST_F(Bridge, AChangeIsCarriedOutOnEveryScreenThatWaitsForAKeyOffCat)
{
    struct Screen {
        const char* name;
        std::vector<pc::KeyPair> keys;  // from the main menu
        const char* change;
        test::Cell shown;    // the new record on the screen (attribute unchecked)
        test::Cell key_bar;  // as the screen drew it
    };
    const auto typed = [](const std::string& text, std::vector<pc::KeyPair> then = {}) {
        std::vector<pc::KeyPair> pairs;
        for (const char c : text) pairs.push_back({static_cast<std::uint8_t>(c), 0});
        pairs.insert(pairs.end(), then.begin(), then.end());
        return pairs;
    };
    const test::Cell header{3, 2, "Freq:  7.07400", 0};
    const test::Cell selection{5, 25, "Make selection please...", 0};
    const Screen screens[] = {
        {"status screen", typed(" "), "F 7074000", {60, 8, "  7.07400", 0}, {5, 25, "<Return> for Main Menu...", 0}},
        {"memory datafile menu", typed("7"), "F 7074000", header, selection},
        {"VFO database menu", typed("8"), "F 7074000", header, selection},
        {"VFO database browser", typed("8d"), "F 7074000", header, {1, 25, "<Page Up>   <Page Down>", 0}},
        {"TNC terminal", typed("0"), "F 7074000", header, {1, 25, "<Page Up> Converse", 0}},
        {"VFO selection", typed("3"), "F 7074000", header, selection},
        {"memory selection", typed("4"), "H 3 7074000 USB", {28, 16, "  7.07400", 0}, selection},
        {"operating mode", typed("5"), "F 7074000", header, selection},
        {"band mode", {f1}, "F 7074000", header, selection},
        {"tone entry", typed("6"), "F 7074000", header, selection},
        {"frequency entry", typed("1"), "F 7074000", header, selection},
        {"tuning step keys", typed("21", {enter}), "F 7074000", header, selection},
    };
    test::InDirectory dir;
    std::ofstream("Y767PAK.DAT", std::ios::binary) << "header\r\nheader\r\nheader\r\nheader\r\nheader\r\nheader\r\nheader\r\nheader\r\nheader\r\n"
                                                    << "14652000    F 146.520   2m FM simplex calling\r\n";
    // Each screen is on and waiting when the change comes, its own
    // sequence (the status check, the TNC terminal's) done.
    constexpr int waiting_ms = 8000;
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        pc.radio().state() = sim::default_radio_state();
        test::NetClient client(pc.bridge_port());
        std::string title;
        std::pair<int, int> cursor_before, cursor_after;
        const auto cursor = [this] { return std::pair(pc.machine().console.cursor_column(), pc.machine().console.cursor_row()); };
        at_ms(waiting_ms, [&] {
            title = pc.text(19, 4, 45);
            cursor_before = cursor();
        });
        at_ms(waiting_ms + 9000, [&] { cursor_after = cursor(); });
        send_at_ms(client, waiting_ms + 10, std::string(s.change) + "\n");
        for (const pc::KeyPair& k : s.keys) pc.press(k);
        pc.pause_ms(waiting_ms + 10000);
        EXPECT_FALSE(run(MAINMENU));
        EXPECT_EQ(client.take(), "RPRT 0\n");
        EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707400u);
        EXPECT_FALSE(pc.radio().state().cat_on);
        EXPECT_EQ(pc.text(19, 4, 45), title);
        EXPECT_EQ(pc.text(s.shown.col, s.shown.row, static_cast<int>(s.shown.text.size())), s.shown.text);
        EXPECT_EQ(pc.text(s.key_bar.col, s.key_bar.row, static_cast<int>(s.key_bar.text.size())), s.key_bar.text);
        EXPECT_EQ(cursor_after, cursor_before);
    }
}

// Keys typed into a line while a change is carried out land where they
// would have: the line and its echo stay whole.
TEST_F(Bridge, AChangeInTheMiddleOfATypedLineLeavesTheLineWhole)
{
    test::NetClient client(pc.bridge_port());
    pc.type("17.0");
    send_at_ms(client, 200, "M CW 0\n");
    pc.pause_ms(5000);
    pc.type("4");
    std::string echoed;
    at_ms(5300, [&] { echoed = pc.text(60, 8, 5); });
    pc.pause_ms(500);
    pc.press(enter);
    pc.type("U");
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(client.take(), "RPRT 0\n");
    EXPECT_EQ(echoed, "7.04 ");
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 704000u);
    EXPECT_EQ(pc.radio().state().vfo_a.mode, sim::Mode::usb);
}

// While the operator's own sequence holds CAT on (the mode screen after a
// new frequency), a change waits for it to end; queries meanwhile answer
// what the radio was told, not the record of before the sequence.
TEST_F(Bridge, AChangeWaitsWhileTheOperatorsSequenceHoldsCatOnAndQueriesTellWhatTheRadioWasTold)
{
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    on_the_mode_screen_after("21.074");
    send_at_ms(client, 5000, "f\nv\nm\nF 7074000\nf\n");
    std::size_t sent_by_then = 0;
    at_ms(10000, [&] {
        EXPECT_TRUE(pc.radio().state().cat_on);
        EXPECT_EQ(pc.text(3, 2, 14), "Freq: 14.25000");  // the title area as the screen leaves it
        sent_by_then = pc.commands_sent().size();
    });
    pc.pause_ms(8000);
    pc.type("L");
    pc.pause_ms(8000);
    EXPECT_FALSE(run(main_loop));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].second, "21074000\nVFOA\nUSB\n2400\n");
    EXPECT_EQ(replies[1].second, "RPRT 0\n7074000\n");
    const std::vector<Bytes> commands = pc.commands_sent();
    EXPECT_EQ(sent_by_then, 3u);  // CAT on, VFO A, the frequency
    EXPECT_EQ(std::vector<Bytes>(commands.begin() + 3, commands.end()),
              (std::vector<Bytes>{caton, lsb, catoff, catoff, caton, select_vfo_a, f7074, catoff}));
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707400u);
    EXPECT_EQ(pc.radio().state().vfo_a.mode, sim::Mode::lsb);
}

TEST_F(Bridge, AChangeThatWaitsLongerThanTheClientsTimeOutIsGivenUp)
{
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    on_the_mode_screen_after("21.074");
    const std::int64_t sent_ms = now_ms() + 5000;
    send_at_ms(client, 5000, "F 7074000\nf\n");
    pc.pause_ms(25000);
    EXPECT_FALSE(run(MAINMENU));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, "RPRT -5\n21074000\n");  // and its next line answered
    const std::int64_t waited_ms = replies[0].first / 1000 - sent_ms;
    EXPECT_GE(waited_ms, RIGTIMEOUTMS);
    EXPECT_LE(waited_ms, RIGTIMEOUTMS + 100);
}

// The lines come while the mode screen after a new frequency holds CAT on
// (from about 2.8 s on), so that they all wait; then the screen ends with
// the letter and they are carried out.
class PileUp : public Bridge {
protected:
    void while_the_screen_holds_cat(std::vector<std::pair<test::NetClient*, std::string>> lines)
    {
        on_the_mode_screen_after("14.25");
        int ms = 3000;
        for (auto& [client, text] : lines) send_at_ms(*client, ms += 10, text);
        pc.pause_ms(4000);
        pc.type("U");
        pc.pause_ms(40000);
        EXPECT_FALSE(run(main_loop));
    }
    // The commands of the changes: those after the screen's own sequence.
    std::vector<Bytes> commands_of_the_changes()
    {
        const std::vector<Bytes> commands = pc.commands_sent();
        const std::vector<Bytes> screen{caton, select_vfo_a, frequency_command(1425000), caton, usb, catoff, catoff};
        EXPECT_EQ(std::vector<Bytes>(commands.begin(), commands.begin() + 7), screen);
        return {commands.begin() + 7, commands.end()};
    }
};

TEST_F(PileUp, ChangesFromSeveralClientsAreCarriedOutInTheOrderTheyCame)
{
    test::NetClient first(pc.bridge_port()), second(pc.bridge_port());
    while_the_screen_holds_cat({{&second, "V VFOB\n"}, {&first, "M CW 0\n"}});
    EXPECT_EQ(second.take(), "RPRT 0\n");
    EXPECT_EQ(first.take(), "RPRT 0\n");
    EXPECT_EQ(commands_of_the_changes(), (std::vector<Bytes>{caton, select_vfo_b, catoff, caton, cw, catoff}));
    EXPECT_EQ(pc.radio().state().vfo_b.mode, sim::Mode::cw);
}

TEST_F(PileUp, AWaitingChangeGivesWayToANewerOneOfItsKindAtOnce)
{
    test::NetClient first(pc.bridge_port()), second(pc.bridge_port()), other(pc.bridge_port());
    const Arrivals& first_replies = watch(first);
    const std::int64_t start_ms = now_ms();
    while_the_screen_holds_cat({{&first, "F 7074000\n"}, {&other, "M CW 0\n"}, {&second, "+F 7076000\n"}});
    ASSERT_EQ(first_replies.size(), 1u);
    EXPECT_EQ(first_replies[0].second, "RPRT 0\n");
    EXPECT_LE(first_replies[0].first / 1000 - start_ms - 3030, 1);  // as the newer one came
    EXPECT_EQ(other.take(), "RPRT 0\n");
    EXPECT_EQ(second.take(), "set_freq: 7076000\nRPRT 0\n");
    EXPECT_EQ(commands_of_the_changes(), (std::vector<Bytes>{caton, cw, catoff, caton, select_vfo_a, frequency_command(707600), catoff}));
}

// A client that sends its change again, as one whose own time-out ran out
// does, is answered for the change it gave up on only when the newer one is
// done, both together: it never reads a reply for the one it sent last
// while that still waits, nor the reply of its next line out of turn.
TEST_F(PileUp, AClientsOwnChangeThatGaveWayIsAnsweredWithTheNewerOne)
{
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    while_the_screen_holds_cat({{&client, "F 7074000\n"}, {&client, "F 7074000\n"}, {&client, "f\n"}});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, "RPRT 0\nRPRT 0\n7074000\n");
    EXPECT_EQ(commands_of_the_changes(), key_one(707400));
}

// Only a frequency or a mode of the same VFO set the same way gives way:
// VFO A's and VFO B's frequencies, and two memory channels, are all set.
TEST_F(PileUp, ChangesOfOtherKindsOrVfosAreAllCarriedOut)
{
    test::NetClient client(pc.bridge_port());
    while_the_screen_holds_cat({{&client, "F VFOA 3573000\nF VFOB 7060000\nH 1 14074000 USB\nH 2 14070000 LSB\n"}});
    EXPECT_EQ(client.take(), "RPRT 0\nRPRT 0\nRPRT 0\nRPRT 0\n");
    const std::vector<Bytes> commands = commands_of_the_changes();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), frequency_command(357300)), 1);
    const sim::RadioState& radio = pc.radio().state();
    EXPECT_EQ(radio.vfo_b.freq_10hz, 706000u);
    EXPECT_EQ(radio.memories[1], (sim::Channel{1407400, sim::Mode::usb, sim::no_tone}));
    EXPECT_EQ(radio.memories[2], (sim::Channel{1407000, sim::Mode::lsb, sim::no_tone}));
}

// Behind a waiting change a query waits its turn: it reads the state after
// the change, and the change after it is carried out in its own turn.
TEST_F(PileUp, ALineBehindAWaitingChangeKeepsItsPlace)
{
    test::NetClient client(pc.bridge_port());
    while_the_screen_holds_cat({{&client, "F 7074000\nf\nF 7076000\n"}});
    EXPECT_EQ(client.take(), "RPRT 0\n7074000\nRPRT 0\n");
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707600u);
}

// A pipeline of changes from a client never keeps the operator waiting
// longer than the one change running when the key came.
TEST_F(Bridge, ChangesAreCarriedOutWhileTheTerminalIsTooSmall)
{
    pc.terminal().resize(60, 20);
    test::NetClient client(pc.bridge_port());
    EXPECT_EQ(answers_at_the_menu(client, "F 7074000\nM CW 500\nF 7030000\n"), "RPRT 0\nRPRT 0\nRPRT 0\n");
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 703000u);
    EXPECT_EQ(pc.radio().state().vfo_a.mode, sim::Mode::cw);
}

TEST_F(Bridge, TheOperatorsKeyGetsItsTurnBetweenAnyTwoChanges)
{
    test::NetClient client(pc.bridge_port());
    std::string pipeline;
    for (int i = 0; i < 20; ++i) pipeline += i % 2 ? (i % 4 == 1 ? "M LSB 0\n" : "M USB 0\n") : "F " + std::to_string(7070000 + 1000 * i) + "\n";
    send_at_ms(client, 10, pipeline);
    std::string title;
    at_ms(5200, [&] { title = pc.text(20, 4, 43); });  // the first change takes about 4.5 s
    at_ms(1000, [this] { pc.machine().keyboard.type({'5', 0}); });  // the mode screen, typed while the first change runs
    pc.pause_ms(6000);
    EXPECT_FALSE(run(MAINMENU));
    EXPECT_EQ(title, "          - Select Mode Screen -           ");
}

TEST_F(Bridge, ARadioThatDoesNotAnswerAbandonsTheChangeAsItAbandonsAKey)
{
    pc.radio().faults().silent = true;
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    send_at_ms(client, 10, "+F 7074000\n");
    pc.pause_ms(50);
    pc.pause_ms(10000);  // the failure screen waits this long for its key
    pc.press(enter);
    const std::int64_t asked_ms = now_ms();
    EXPECT_THROW(run(MAINMENU), OPERATIONABANDONED);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, "set_freq: 7074000\nRPRT -6\n");
    // Answered as the failure screen showed, not when the operator left it.
    EXPECT_LT(replies[0].first / 1000 - asked_ms, 3000);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, caton, caton}));
}

// A key's operation that the radio does not answer: while its failure screen
// shows, a change that was waiting and a change that comes get the radio's
// failure at once, and nothing goes to the radio for them.
TEST_F(Bridge, ChangesWhileAFailureScreenShowsGetTheRadiosFailure)
{
    pc.radio().faults().silent = true;
    test::NetClient waiting(pc.bridge_port()), coming(pc.bridge_port());
    const Arrivals& waiting_replies = watch(waiting);
    const Arrivals& coming_replies = watch(coming);
    send_at_ms(waiting, 100, "F 7074000\n");
    send_at_ms(coming, 3000, "M CW 0\nf\n");
    pc.type("+");
    pc.pause_ms(10000);
    pc.press(enter);
    const std::int64_t start_ms = now_ms();
    EXPECT_THROW(run(MAINMENU), OPERATIONABANDONED);
    ASSERT_EQ(waiting_replies.size(), 1u);
    EXPECT_EQ(waiting_replies[0].second, "RPRT -6\n");
    EXPECT_LT(waiting_replies[0].first / 1000 - start_ms, 3000);
    ASSERT_EQ(coming_replies.size(), 1u);
    EXPECT_EQ(coming_replies[0].second, "RPRT -6\n14250000\n");
    EXPECT_LE(coming_replies[0].first / 1000 - start_ms - 3000, 1);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, caton, caton}));
}

// A channel write is the memory datafile load of one record: VFO A, the
// record's four commands, memory operation, with the load's reply lengths.
// A channel read answers from the record alone.
TEST_F(Bridge, AChannelIsWrittenAsTheDatafileLoadStoresARecordAndReadFromTheRecord)
{
    test::NetClient client(pc.bridge_port());
    EXPECT_EQ(answers_at_the_menu(client, "H 3 146940000 FM\n"), "RPRT 0\n");
    const Bytes frequency = frequency_command(14694000);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, memory_channel(3), frequency, fm, vtom, select_memory, catoff}));
    EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 5, 8, 5, 8, 86, 5}));
    const sim::RadioState& radio = pc.radio().state();
    EXPECT_EQ(radio.memories[3].freq_10hz, 14694000u);
    EXPECT_EQ(radio.memories[3].mode, sim::Mode::fm);
    EXPECT_EQ(radio.operating, sim::Operating::memory);
    EXPECT_EQ(radio.memory_number, 3);

    // Read from the record; written again at once, the channel holds it
    // already: no traffic.
    pc.clear_wire();
    const int tenths = sim::tone_tenths_hz(radio.memories[3].tone_code);
    EXPECT_EQ(answers_at_the_menu(client, "H 3 146940000 FM\nh 3\nH 3 146940000 FM\n"),
              "RPRT 0\n3\n146940000\nFM\n12000\n" + std::to_string(tenths) + "\nRPRT 0\n");
    const std::vector<Bytes> commands = pc.commands_sent();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), vtom), 1);
}

// Split as digital-mode programs work it: the transmit frequency and mode
// are VFO B's, set the way the repeater set-up and the VFO database reach
// VFO B, and a VFO named for F or M is that VFO.
TEST_F(Bridge, TheTransmitVfoAndANamedVfoAreReachedFromTheSelectedOne)
{
    const Bytes f14076 = frequency_command(1407600), f7000 = frequency_command(700000);
    const Change changes[] = {
        {"S 1 VFOB", {caton, select_vfo_a, splittog, catoff}},
        {"I 14076000\nV VFOA\nI 14076000", {caton, select_vfo_b, f14076, select_vfo_a, catoff}},
        {"X USB 2400\nV VFOA\nX USB 0", {caton, select_vfo_b, usb, select_vfo_a, catoff}},
        {"F VFOB 7074000", {caton, select_vfo_b, f7074, select_vfo_a, catoff}},
        {"M VFOB CW", {caton, select_vfo_b, cw, select_vfo_a, catoff}},
        {"M VFOA CW", {caton, cw, catoff}},  // the selected VFO: as key 5
        {"V VFOB", {caton, select_vfo_b, catoff}},
        {"F VFOB 7000000", {caton, select_vfo_b, f7000, catoff}},
        {"V MEM", {caton, select_memory, catoff}},
        {"F VFOA 7000000", {caton, select_vfo_a, f7000, select_memory, catoff}},
    };
    test::NetClient client(pc.bridge_port());
    each_answered_with_its_commands(client, changes);
    const sim::RadioState& radio = pc.radio().state();
    EXPECT_TRUE(radio.split);
    EXPECT_EQ(radio.vfo_a.freq_10hz, 700000u);
    EXPECT_EQ(radio.vfo_a.mode, sim::Mode::cw);
    EXPECT_EQ(radio.vfo_b.freq_10hz, 700000u);
    EXPECT_EQ(radio.vfo_b.mode, sim::Mode::cw);
    EXPECT_EQ(radio.operating, sim::Operating::memory);

    pc.clear_wire();
    EXPECT_EQ(answers_at_the_menu(client, "i\nx\nf VFOB\nm VFOA\n", 50), "7000000\nCW\n600\n7000000\nCW\n600\n");
    EXPECT_TRUE(pc.sent().empty());
}

// The library's data modes are the radio's USB, LSB and FM: set as those,
// read back as the client set them for as long as the radio keeps the mode.
TEST_F(Bridge, ADataModeIsTheRadiosOwnModeAndReadsBackAsSet)
{
    test::NetClient client(pc.bridge_port());
    EXPECT_EQ(answers_at_the_menu(client, "M PKTUSB -1\nm\n"), "RPRT 0\nPKTUSB\n2400\n");
    EXPECT_TRUE(pc.sent().empty());  // the radio is in USB already
    EXPECT_EQ(answers_at_the_menu(client, "M PKTLSB -1\nm\nX PKTFM 0\nx\n"), "RPRT 0\nPKTLSB\n2400\nRPRT 0\nPKTFM\n12000\n");
    EXPECT_EQ(pc.radio().state().vfo_a.mode, sim::Mode::lsb);
    EXPECT_EQ(pc.radio().state().vfo_b.mode, sim::Mode::fm);

    // The operator's mode ends the data mode; set again, it is back.
    pc.type("5U");
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(answers_at_the_menu(client, "m\n", 50), "USB\n2400\n");
    EXPECT_EQ(answers_at_the_menu(client, "M PKTUSB 0\nm\nM USB 0\nm\n"), "RPRT 0\nPKTUSB\n2400\nRPRT 0\nUSB\n2400\n");
}

// A Doppler tracker's updates from one client: the first is carried out at
// once, the eight after it that come meanwhile give way to the tenth, and
// every one is answered in order.
TEST_F(Bridge, FrequenciesThatPileUpFromOneClientEndWithTheNewest)
{
    test::NetClient client(pc.bridge_port());
    for (int i = 0; i < 10; ++i) send_at_ms(client, 10 + 100 * i, "F " + std::to_string(145800000 + 1000 * i) + "\n");
    pc.pause_ms(12000);
    EXPECT_FALSE(run(MAINMENU));
    std::string all_done;
    for (int i = 0; i < 10; ++i) all_done += "RPRT 0\n";
    EXPECT_EQ(client.take(), all_done);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, frequency_command(14580000), catoff, caton, select_vfo_a,
                                                      frequency_command(14580900), catoff}));
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 14580900u);
}

// A change that comes while another client's runs waits for it and does
// not answer it early; the first client's later lines are answered.
TEST_F(Bridge, AChangeThatComesWhileAnotherRunsDoesNotAnswerItEarly)
{
    test::NetClient first(pc.bridge_port()), second(pc.bridge_port());
    const Arrivals& first_replies = watch(first);
    send_at_ms(first, 10, "F 7074000\nf\n");
    send_at_ms(second, 1000, "F 7076000\n");  // the first is running then
    pc.pause_ms(15000);
    EXPECT_FALSE(run(MAINMENU));
    ASSERT_FALSE(first_replies.empty());
    EXPECT_EQ(first_replies[0].second, "RPRT 0\n7074000\n");
    EXPECT_GT(first_replies[0].first / 1000, now_ms() - 15000 + 3000);  // when its sequence had ended
    EXPECT_EQ(second.take(), "RPRT 0\n");
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, f7074, catoff, caton, select_vfo_a, frequency_command(707600), catoff}));
}

// What the record holds is not taken for done unless the radio sent it
// within the last second: a memory that holds the frequency in another
// mode gets the mode, and split received on VFO B is not turned off.
TEST_F(Bridge, AChangeIsTakenForDoneOnlyWhenAFreshRecordShowsIt)
{
    test::NetClient client(pc.bridge_port());
    EXPECT_EQ(answers_at_the_menu(client, "H 3 14250000 USB\nH 3 14250000 CW\n"), "RPRT 0\nRPRT 0\n");
    EXPECT_EQ(pc.radio().state().memories[3].mode, sim::Mode::cw);

    // Split on, received on VFO B: S 1 VFOB selects VFO A and leaves split on.
    pc.radio().state().split = true;
    pc.radio().state().operating = sim::Operating::vfo_b;
    pc.type("3B");  // the record read with VFO B selected
    EXPECT_TRUE(run(MAINMENU));
    pc.clear_wire();
    EXPECT_EQ(answers_at_the_menu(client, "S 1 VFOB\n"), "RPRT 0\n");
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, catoff}));
    EXPECT_TRUE(pc.radio().state().split);

    // The radio's panel turned after the record came: F to the frequency
    // the record holds goes to the radio all the same.
    pc.clear_wire();
    at_ms(2000, [this] { EXPECT_TRUE(pc.radio().turn_dial(500)); });
    send_at_ms(client, 3000, "F 14250000\n");
    pc.pause_ms(9000);
    EXPECT_FALSE(run(MAINMENU));
    EXPECT_EQ(client.take(), "RPRT 0\n");
    EXPECT_EQ(pc.commands_sent(), key_one(1425000));
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 1425000u);
}

// While a client asks, the main menu reads the record again when it is the
// refresh period old: the radio's own panel reaches the client and the
// title area; not while nobody asks, not on another screen, and never with
// the refresh off.
TEST_F(Bridge, ThePanelOfTheRadioReachesAClientThatAsks)
{
    pc.machine().net->set_refresh_s(5);
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    const std::int64_t turned_ms = now_ms() + 1000;
    at_ms(1000, [this] { EXPECT_TRUE(pc.radio().turn_dial(1000)); });
    for (int s = 0; s < 12; ++s) send_at_ms(client, 500 + 1000 * s, "f\n");
    pc.pause_ms(12000);
    EXPECT_FALSE(run(MAINMENU));
    ASSERT_EQ(replies.size(), 12u);
    const auto seen = std::find_if(replies.begin(), replies.end(), [](const auto& r) { return r.second == "14260000\n"; });
    ASSERT_NE(seen, replies.end());
    EXPECT_TRUE(std::all_of(replies.begin(), seen, [](const auto& r) { return r.second == "14250000\n"; }));
    EXPECT_TRUE(std::all_of(seen, replies.end(), [](const auto& r) { return r.second == "14260000\n"; }));
    // Within the period and CAT on's prescribed 1.74 s, and a second of asking.
    EXPECT_LE(seen->first / 1000 - turned_ms, 5000 + 1740 + 1000);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, catoff}));
    EXPECT_EQ(pc.text(3, 2, 14), "Freq: 14.26000");
    EXPECT_EQ(pc.text(1, 25, 7), "1 HB/GC");

    // The questions after it are answered with one more reading, left
    // five times as long as the first took (3.5 s of prescribed waits);
    // then, nobody asking, the record is left as it is.
    const std::int64_t first_ended_us = pc.wire().back().time_us;
    pc.clear_wire();
    pc.pause_ms(30000);
    EXPECT_FALSE(run(MAINMENU));
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, catoff}));
    ASSERT_FALSE(pc.wire().empty());
    EXPECT_GE(pc.wire().front().time_us - first_ended_us, 5 * 3'480'000);

    // On another screen, or with the refresh off, the asking client gets the record there is.
    for (const int refresh_s : {5, 0}) {
        SCOPED_TRACE(refresh_s);
        pc.clear_wire();
        pc.machine().net->set_refresh_s(refresh_s);
        if (refresh_s) pc.type("7");
        for (int s = 0; s < 20; ++s) send_at_ms(client, 500 + 1000 * s, "f\n");
        pc.pause_ms(20000);
        EXPECT_FALSE(run(MAINMENU));
        EXPECT_TRUE(pc.sent().empty());
    }
}

// While the radio is under CAT for a refresh, the panel is locked: a
// client still gets its answers at once.
TEST_F(Bridge, ARefreshHoldsThePanelOnlyForItsOwnTwoTransactions)
{
    pc.machine().net->set_refresh_s(5);
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    std::vector<bool> refused;
    for (int ms = 0; ms < 12000; ms += 50) at_ms(ms, [this, &refused] { refused.push_back(!pc.radio().turn_dial(0)); });
    send_at_ms(client, 10, "f\n");
    send_at_ms(client, 5500, "f\n");  // in the middle of the refresh
    pc.pause_ms(12000);
    EXPECT_FALSE(run(MAINMENU));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].second, "14250000\n");
    EXPECT_LE(replies[1].first / 1000 - (now_ms() - 12000 + 5500), 1);
    const long locked = std::count(refused.begin(), refused.end(), true);
    EXPECT_GT(locked, 0);
    EXPECT_LT(locked * 50, 2000);  // CAT on's reply and CAT off's command: under 2 s of prescribed waits
}

TEST_F(Bridge, MisbehavingClientsGetTheirErrorsOrAreDroppedAndTheOthersGoOn)
{
    test::NetClient junk(pc.bridge_port()), gone(pc.bridge_port()), half(pc.bridge_port()), good(pc.bridge_port());
    send_at_ms(junk, 10, std::string(300, 'x') + "\nf\n" + std::string("\x00\xff\x1b[2J\n", 7) + "\\dump_nothing\n");
    send_at_ms(gone, 10, "\\dump_state\n");
    pc.machine().scheduler.at(pc.machine().now_us() + 10'000, [&gone] { gone.close(); });
    send_at_ms(half, 10, "F 7074000\n");
    pc.machine().scheduler.at(pc.machine().now_us() + 20'000, [&half] { half.finish_sending(); });
    send_at_ms(good, 30, "v\n");
    pc.pause_ms(6000);
    EXPECT_FALSE(run(MAINMENU));  // the half-closed client's change is carried out
    EXPECT_EQ(junk.take(), "RPRT -1\n14250000\nRPRT -1\nRPRT -4\n");
    EXPECT_EQ(good.take(), "VFOA\n");
    EXPECT_EQ(half.take(), "RPRT 0\n");
    EXPECT_TRUE(half.closed_by_server());
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707400u);

    EXPECT_EQ(answers_at_the_menu(good, "q\n", 50), "RPRT 0\n");
    EXPECT_TRUE(good.closed_by_server());
    EXPECT_TRUE(pc.shows(27, 7, "Set Operating frequency", 0x02));
}

TEST_F(Bridge, AWebRequestIsClosedAtOnceAndNothingInItReachesTheRadio)
{
    const std::string body = "F 7074000\nM CW 500\n";
    const std::string requests[] = {
        "POST / HTTP/1.1\r\nHost: 127.0.0.1:4532\r\nContent-Length: 20\r\n\r\n" + body,
        "GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n" + body,  // its first line past the line's length
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, 20));
        pc.clear_wire();
        test::NetClient web(pc.bridge_port());
        EXPECT_EQ(answers_at_the_menu(web, request, 3000), "");
        EXPECT_TRUE(web.closed_by_server());
        EXPECT_TRUE(pc.commands_sent().empty());
        EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 1425000u);
    }
    test::NetClient after(pc.bridge_port());
    EXPECT_EQ(answers_at_the_menu(after, "f\n", 50), "14250000\n");
}

}  // namespace
