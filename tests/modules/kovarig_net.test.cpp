// The rig-control bridge in the program, on a headless machine with the
// simulated radio and real clients on the loopback: queries answered at once
// without radio traffic, changes carried out by the main menu with the keys'
// sequences and answered when they are done, changes waiting while a screen
// is open and given up when they wait too long, and clients that misbehave.
#include "modules/kovarig.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "modules/kovacomm_cat.h"
#include "modules/kovainst.h"
#include "modules/kovamenu.h"
#include "tests/support/net_client.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

constexpr pc::KeyPair esc{27, 0x01}, enter{13, 0x1C};

test::PcOptions with_bridge()
{
    test::PcOptions options;
    options.rig_bridge = true;
    return options;
}

// A change a client asks for, one line, and the commands it must send.
struct Change {
    const char* line;
    std::vector<Bytes> commands;
};

// What a client received, each piece with the virtual time it arrived at.
using Arrivals = std::vector<std::pair<std::int64_t, std::string>>;

class Bridge : public test::ScreenTest {
protected:
    Bridge() : ScreenTest(with_bridge()) { RIGSTART(); }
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
    std::int64_t now_ms() { return pc.machine().now_us() / 1000; }
    // What `client` is answered for `lines` sent while the menu waits for
    // its key; `carried_out`: whether the menu carries a change out for them
    // (and returns) rather than going on waiting.
    std::string answers_at_the_menu(test::NetClient& client, const std::string& lines, bool carried_out = false)
    {
        send_at_ms(client, 10, lines);
        pc.pause_ms(50);
        EXPECT_EQ(run(MAINMENU), carried_out);
        return client.take();
    }
    // Each change from `client` in turn: carried out by the menu with
    // exactly its commands and answered RPRT 0.
    void each_answered_with_its_commands(test::NetClient& client, std::span<const Change> changes)
    {
        for (const Change& change : changes) {
            SCOPED_TRACE(change.line);
            pc.clear_wire();
            EXPECT_EQ(answers_at_the_menu(client, std::string(change.line) + "\n", true), "RPRT 0\n");
            EXPECT_EQ(pc.commands_sent(), change.commands);
        }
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
    EXPECT_FALSE(run(MAINMENU));  // still waiting for its key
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
    send_at_ms(client, 10, "F 7074000\n");
    pc.pause_ms(50);
    EXPECT_TRUE(run(MAINMENU));  // the change was the call's operation
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, {0x00, 0x74, 0x70, 0x00, 0x08}, catoff}));
    EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 5, 5}));
    EXPECT_EQ(pc.radio().state().operating, sim::Operating::vfo_a);
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707400u);
    EXPECT_TRUE(replies.empty());  // nothing before CAT off's reply was taken
    EXPECT_EQ(client.take(), "RPRT 0\n");
    EXPECT_TRUE(pc.shows(5, 25, "Wait please...", 0x0E));

    // The record is whole again: a query right after reads the new state.
    send_at_ms(client, 10, "f\n");
    pc.pause_ms(50);
    EXPECT_FALSE(run(MAINMENU));
    EXPECT_EQ(replies.back().second, "7074000\n");
    EXPECT_EQ(pc.text(3, 2, 14), "Freq:  7.07400");  // the menu drawn afresh
}

TEST_F(Bridge, EachChangeSendsWhatItsKeySendsAndAChangeAlreadyMadeSendsNothing)
{
    const Change changes[] = {
        {"M LSB 2400", {caton, {0, 0, 0, 0x10, 0x0A}, catoff}},
        {"M LSB 0", {}},
        {"V VFOB", {caton, select_vfo_b, catoff}},
        {"V VFOB", {}},
        {"S 1 VFOB", {caton, select_vfo_a, {0, 0, 0, 0x30, 0x0A}, catoff}},  // F5's sequence
        {"S 1 VFOB", {}},
        {"S 0 VFOA", {caton, select_vfo_a, {0, 0, 0, 0x30, 0x0A}, catoff}},
        {"C 885", {caton, {0, 0, 0x85, 0x08, 0x0C}, catoff}},
        {"C 885", {}},
        {"C 670", {caton, {0, 0, 0x70, 0x06, 0x0C}, catoff}},
        {"E 5", {caton, {0, 0, 0, 5, 0x0A}, select_memory, check, catoff}},  // key 4's sequence
        {"E 5", {}},
        {"F 14250000", {caton, select_vfo_a, {0x00, 0x50, 0x42, 0x01, 0x08}, catoff}},
        {"F 14250000", {}},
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
    EXPECT_EQ(answers_at_the_menu(client, "F 35000000\nM PKTUSB 0\nE 12\n"), "RPRT -1\nRPRT -1\nRPRT -1\n");
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(Bridge, AChangeWhileAScreenIsOpenWaitsForTheMenu)
{
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    pc.type("7");  // the memory datafile menu, left with Esc after 3 s
    pc.pause_ms(3000);
    pc.press(esc);
    send_at_ms(client, 500, "F 7074000\n");
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_TRUE(pc.sent().empty());
    EXPECT_TRUE(replies.empty());

    pc.pause_ms(50);
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, {0x00, 0x74, 0x70, 0x00, 0x08}, catoff}));
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(client.take(), "RPRT 0\n");
}

TEST_F(Bridge, AChangeThatWaitsTooLongIsGivenUpWithTheTimeoutCode)
{
    test::NetClient client(pc.bridge_port());
    const Arrivals& replies = watch(client);
    pc.type("7");
    pc.pause_ms(12000);
    pc.press(esc);
    const std::int64_t sent_ms = now_ms() + 500;
    send_at_ms(client, 500, "F 7074000\nf\n");
    EXPECT_TRUE(run(MAINMENU));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].second, "RPRT -5\n14250000\n");  // and its next line answered
    const std::int64_t waited_ms = replies[0].first / 1000 - sent_ms;
    EXPECT_GE(waited_ms, 7990);
    EXPECT_LE(waited_ms, 8080);

    pc.pause_ms(50);
    EXPECT_FALSE(run(MAINMENU));  // nothing left to carry out
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(Bridge, ChangesFromSeveralClientsAreCarriedOutInTheOrderTheyCame)
{
    // Both come while the memory datafile menu is open, the second client's
    // first, so that both wait when the menu chooses.
    test::NetClient first(pc.bridge_port()), second(pc.bridge_port());
    pc.type("7");
    pc.pause_ms(100);
    pc.press(esc);
    send_at_ms(second, 10, "V VFOB\n");
    send_at_ms(first, 20, "M CW 0\n");
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_TRUE(pc.sent().empty());
    pc.pause_ms(50);
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(second.take(), "RPRT 0\n");
    EXPECT_EQ(first.take(), "");
    pc.pause_ms(50);
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(first.take(), "RPRT 0\n");
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_b, catoff, caton, {0, 0, 0, 0x12, 0x0A}, catoff}));
    EXPECT_EQ(pc.radio().state().vfo_b.mode, sim::Mode::cw);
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
    EXPECT_EQ(answers_at_the_menu(client, "H 3 146940000 FM\n", true), "RPRT 0\n");
    const Bytes frequency{0x00, 0x40, 0x69, 0x14, 0x08}, fm{0, 0, 0, 0x14, 0x0A};
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, memory_channel(3), frequency, fm, vtom, select_memory, catoff}));
    EXPECT_EQ(pc.reply_lengths_asked(), (std::vector<int>{86, 5, 8, 5, 8, 86, 5}));
    const sim::RadioState& radio = pc.radio().state();
    EXPECT_EQ(radio.memories[3].freq_10hz, 14694000u);
    EXPECT_EQ(radio.memories[3].mode, sim::Mode::fm);
    EXPECT_EQ(radio.operating, sim::Operating::memory);
    EXPECT_EQ(radio.memory_number, 3);

    pc.clear_wire();
    const int tenths = sim::tone_tenths_hz(radio.memories[3].tone_code);
    EXPECT_EQ(answers_at_the_menu(client, "h 3\nH 3 146940000 FM\n", true),
              "3\n146940000\nFM\n12000\n" + std::to_string(tenths) + "\nRPRT 0\n");
    EXPECT_TRUE(pc.sent().empty());  // the channel holds it already
}

// Split as digital-mode programs work it: the transmit frequency and mode
// are VFO B's, set the way the repeater set-up and the VFO database reach
// VFO B, and a VFO named for F or M is that VFO.
TEST_F(Bridge, TheTransmitVfoAndANamedVfoAreReachedFromTheSelectedOne)
{
    const Bytes f14076{0x00, 0x76, 0x40, 0x01, 0x08}, f7074{0x00, 0x74, 0x70, 0x00, 0x08}, f7000{0x00, 0x00, 0x70, 0x00, 0x08};
    const Bytes usb{0, 0, 0, 0x11, 0x0A}, cw{0, 0, 0, 0x12, 0x0A};
    const Change changes[] = {
        {"S 1 VFOB", {caton, select_vfo_a, splittog, catoff}},
        {"I 14076000", {caton, select_vfo_b, f14076, select_vfo_a, catoff}},
        {"I 14076000", {}},
        {"X USB 2400", {caton, select_vfo_b, usb, select_vfo_a, catoff}},
        {"X USB 0", {}},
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
    EXPECT_EQ(answers_at_the_menu(client, "i\nx\nf VFOB\nm VFOA\n"), "7000000\nCW\n600\n7000000\nCW\n600\n");
    EXPECT_TRUE(pc.sent().empty());
}

// A Doppler tracker's updates from one client: the first is carried out at
// once, the eight after it that come meanwhile give way to the tenth, and
// every one is answered in order.
TEST_F(Bridge, FrequenciesThatPileUpFromOneClientEndWithTheNewest)
{
    test::NetClient client(pc.bridge_port());
    for (int i = 0; i < 10; ++i) send_at_ms(client, 10 + 100 * i, "F " + std::to_string(145800000 + 1000 * i) + "\n");
    pc.pause_ms(20);
    EXPECT_TRUE(run(MAINMENU));
    pc.pause_ms(10);
    EXPECT_TRUE(run(MAINMENU));
    pc.pause_ms(10);
    EXPECT_FALSE(run(MAINMENU));
    std::string all_done;
    for (int i = 0; i < 10; ++i) all_done += "RPRT 0\n";
    EXPECT_EQ(client.take(), all_done);
    const Bytes first{0x00, 0x00, 0x58, 0x14, 0x08}, tenth{0x00, 0x09, 0x58, 0x14, 0x08};
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, first, catoff, caton, select_vfo_a, tenth, catoff}));
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 14580900u);
}

TEST_F(Bridge, AChangeWaitingForTheMenuGivesWayToANewerOneOfItsKind)
{
    // The memory datafile menu is open for 3 s.
    test::NetClient first(pc.bridge_port()), second(pc.bridge_port()), other(pc.bridge_port());
    const Arrivals& first_replies = watch(first);
    pc.type("7");
    pc.pause_ms(3000);
    pc.press(esc);
    send_at_ms(first, 500, "F 7074000\n");
    send_at_ms(other, 700, "M CW 0\n");  // another kind: both are carried out
    send_at_ms(second, 1000, "+F 7076000\n");
    const std::int64_t start_ms = now_ms();
    EXPECT_TRUE(run(MAINMENU));
    ASSERT_EQ(first_replies.size(), 1u);
    EXPECT_EQ(first_replies[0].second, "RPRT 0\n");
    EXPECT_LE(first_replies[0].first / 1000 - start_ms - 1000, 1);  // at once
    EXPECT_TRUE(pc.sent().empty());

    for (int i = 0; i < 2; ++i) {
        pc.pause_ms(50);
        EXPECT_TRUE(run(MAINMENU));
    }
    EXPECT_EQ(other.take(), "RPRT 0\n");
    EXPECT_EQ(second.take(), "set_freq: 7076000\nRPRT 0\n");
    EXPECT_EQ(pc.commands_sent(),
              (std::vector<Bytes>{caton, {0, 0, 0, 0x12, 0x0A}, catoff, caton, select_vfo_a, {0x00, 0x76, 0x70, 0x00, 0x08}, catoff}));
}

// Behind a waiting change a query waits its turn: it reads the state after
// the change, and the change after it is carried out in its own turn.
TEST_F(Bridge, ALineBehindAWaitingChangeKeepsItsPlace)
{
    test::NetClient client(pc.bridge_port());
    pc.type("7");
    pc.pause_ms(1000);
    pc.press(esc);
    send_at_ms(client, 100, "F 7074000\nf\nF 7076000\n");
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(client.take(), "");
    pc.pause_ms(50);
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(client.take(), "RPRT 0\n7074000\n");
    pc.pause_ms(50);
    EXPECT_TRUE(run(MAINMENU));
    EXPECT_EQ(client.take(), "RPRT 0\n");
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707600u);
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
    pc.pause_ms(50);
    EXPECT_TRUE(run(MAINMENU));  // the half-closed client's change
    EXPECT_EQ(junk.take(), "RPRT -1\n14250000\nRPRT -1\nRPRT -4\n");
    EXPECT_EQ(good.take(), "VFOA\n");
    EXPECT_EQ(half.take(), "RPRT 0\n");
    EXPECT_TRUE(half.closed_by_server());
    EXPECT_EQ(pc.radio().state().vfo_a.freq_10hz, 707400u);

    answers_at_the_menu(good, "q\n");
    EXPECT_TRUE(good.closed_by_server());
    EXPECT_TRUE(pc.shows(27, 7, "Set Operating frequency", 0x02));
}

}  // namespace
