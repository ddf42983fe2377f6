// Start-up, the command line, the main loop and shutdown of the control
// program, on a headless machine.
#include "control/kova.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "modules/kovacomm.h"
#include "modules/kovaglo.h"
#include "modules/kovarig.h"
#include "modules/kovartc.h"
#include "pc/pc.h"
#include "tests/support/cat_commands.h"
#include "tests/support/headless_pc.h"
#include "tests/support/in_directory.h"
#include "tests/support/net_client.h"
#include "tests/support/system_state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
test::PcOptions with_arguments(std::vector<std::string> arguments)
{
    test::PcOptions options;
    options.com2 = test::Peer::radio;
    options.arguments = std::move(arguments);
    return options;
}

class Program : public test::SystemTest {};

TEST_F(Program, CommandLineChoosesThePortsAndTheTimeZone)
{
    struct Case {
        std::vector<std::string> arguments;
        Integer radio_port;
        Word radio_base, tnc_base;
        Integer radio_vector, tnc_vector, radio_mask, tnc_mask;
        Integer timezone;
        bool host_utc;
        const char* tz;
    };
    const Case cases[] = {
        {{}, 1, 0x3F8, 0x2F8, 0x0C, 0x0B, 0x10, 0x08, 5, true, "  "},
        {{"/2", "/pdt"}, 2, 0x2F8, 0x3F8, 0x0B, 0x0C, 0x08, 0x10, 7, false, " PDT "},
        {{"/1", "EST"}, 1, 0x3F8, 0x2F8, 0x0C, 0x0B, 0x10, 0x08, 5, true, " ST "},
        {{"/2"}, 2, 0x2F8, 0x3F8, 0x0B, 0x0C, 0x08, 0x10, 5, true, "  "},
        {{"/20", "-PST"}, 1, 0x3F8, 0x2F8, 0x0C, 0x0B, 0x10, 0x08, 8, false, " PST "},
        {{"/2x", "xcdt"}, 1, 0x3F8, 0x2F8, 0x0C, 0x0B, 0x10, 0x08, 5, false, " CDT "},
        {{"/2", "/edtx"}, 2, 0x2F8, 0x3F8, 0x0B, 0x0C, 0x08, 0x10, 4, false, " EDT "},
        {{"junk", "/q"}, 1, 0x3F8, 0x2F8, 0x0C, 0x0B, 0x10, 0x08, 5, true, " Q "},
        {{"x", "/mst"}, 1, 0x3F8, 0x2F8, 0x0C, 0x0B, 0x10, 0x08, 7, false, " MST "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        test::HeadlessPc pc(with_arguments(c.arguments));
        STARTUP();
        SETUPTNC();
        EXPECT_EQ(RADIOPORT, c.radio_port);
        EXPECT_EQ(TERMPORT, 3 - c.radio_port);
        EXPECT_EQ(RCOMBASE, c.radio_base);
        EXPECT_EQ(TCOMBASE, c.tnc_base);
        EXPECT_EQ(RCOMVEC, c.radio_vector);
        EXPECT_EQ(TCOMVEC, c.tnc_vector);
        EXPECT_EQ(RIRQM, c.radio_mask);
        EXPECT_EQ(TIRQM, c.tnc_mask);
        EXPECT_EQ(TIMEZONE, c.timezone);
        EXPECT_EQ(HOSTUTC, c.host_utc);
        EXPECT_EQ(TZ, c.tz);
        // The radio was initialised on its own port.
        EXPECT_EQ(pc.commands_sent(c.radio_port).size(), 3u);
        EXPECT_TRUE(pc.sent(3 - c.radio_port).empty());
        COMMEXITPROC();
    }
}

TEST_F(Program, StartUpInitialisesTheRadioAndDrawsTheTitlePanel)
{
    test::HeadlessPc pc;
    STARTUP();
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{{0, 0, 0, 0, 0}, {0, 0, 0, 0x80, 0x0A}, {0, 0, 0, 1, 0}}));
    EXPECT_EQ(SCREENSEG, 0xB800);
    EXPECT_EQ(pc.text(25, 2, 32), "KOVA Transceiver Control Program");
    EXPECT_EQ(pc.text(24, 3, 34), "Version 1.60  for FT-767GX by KOVA");
    EXPECT_EQ(pc.text(65, 4, 14), "CAT: Inactive ");
    EXPECT_EQ(pc.machine().vectors.get(0x1C), &CLOCKTICK);
    EXPECT_FALSE(pc.radio().state().cat_on);
    EXPECT_EQ(UPDATE.length(), 86);
    COMMEXITPROC();
}

TEST_F(Program, MonochromeAdapterGetsEveryDirectWrite)
{
    test::PcOptions options;
    options.monochrome = true;
    test::HeadlessPc pc(options);
    STARTUP();
    EXPECT_EQ(SCREENSEG, 0xB000);
    EXPECT_EQ(pc.character(1, 1), 201);
    EXPECT_EQ(pc.text(35, 24, 15), " Function Keys ");
    COMMEXITPROC();
}

TEST_F(Program, ARadioThatDoesNotAnswerAtStartStillLeadsToTheMenu)
{
    test::HeadlessPc pc;
    pc.radio().faults().silent = true;
    pc.press_enter();
    STARTUP();
    SETUPTNC();
    EXPECT_EQ(pc.commands_sent().size(), 3u);  // CAT on, three times; nothing after it
    EXPECT_TRUE(TPORTOPEN);
    COMMEXITPROC();
}

// A rig-control client that connects while the program starts: its
// questions about the bridge are answered at once (a client that gives up
// on them after a moment drops the rig), its questions about the radio
// once the start-up's reading is in, or with the radio's failure as soon as
// the radio is found not to answer.
TEST_F(Program, ABridgeClientAtStartUpIsAnsweredAsSoonAsWhatItAsksIsKnown)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "a silent radio" : "a radio that answers");
        test::reset_system_state();
        test::PcOptions options;
        options.rig_bridge = true;
        test::HeadlessPc pc(options);
        pc.radio().faults().silent = silent;
        pc.pause_ms(10000);  // the failure screen's key comes late
        pc.press_enter();
        test::NetClient client(pc.bridge_port());
        std::vector<std::pair<std::int64_t, std::string>> replies;
        const auto take_at = [&](int ms) {
            pc.machine().scheduler.at(ms * 1000LL, [&] {
                if (std::string text = client.take(); !text.empty()) replies.emplace_back(pc.machine().now_us() / 1000, text);
            });
        };
        pc.machine().scheduler.at(10'000, [&client] { client.send("\\chk_vfo\nf\n"); });
        for (int ms = 20; ms < 12000; ms += 10) take_at(ms);
        STARTUP();
        pc.pause_ms(3000);
        EXPECT_FALSE(pc.run_until_keys_run_out([] {
            for (;;) pc::read_key();
        }));
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(replies[0].second, "0\n");
        EXPECT_LE(replies[0].first, 30);
        EXPECT_EQ(replies[1].second, silent ? "RPRT -6\n" : "14250000\n");
        EXPECT_GT(replies[1].first, silent ? 1000 : 4000);  // when CAT on's tries are over, or the start-up's reading
        RIGSTOP();
        COMMEXITPROC();
    }
}

TEST_F(Program, WholeRunEndsOnF10WithTheFarewellAndEverythingPutBack)
{
    test::HeadlessPc pc(with_arguments({"/1", "/pst"}));
    const auto& restoring = pc.watch(2 + 40 - 18, 12, 37);
    const auto& port1 = pc.watch(31, 14, 21);
    const auto& port2 = pc.watch(31, 15, 21);
    pc.press_function_key(10);
    ASSERT_TRUE(pc.run_until_keys_run_out(KOVA));

    EXPECT_NE(std::find(restoring.begin(), restoring.end(), "Restoring the normal timer interrupt."), restoring.end());
    EXPECT_NE(std::find(port1.begin(), port1.end(), "Port COM1: closed OK."), port1.end());
    EXPECT_NE(std::find(port2.begin(), port2.end(), "Port COM2: closed OK."), port2.end());
    auto& m = pc.machine();
    EXPECT_EQ(m.vectors.get(0x1C), nullptr);
    EXPECT_EQ(m.vectors.get(0x0C), nullptr);
    EXPECT_EQ(m.vectors.get(0x0B), nullptr);
    EXPECT_EQ(m.pic.mask(), 0xB8);
    EXPECT_EQ(m.com[0]->modem_control(), 0);
    EXPECT_EQ(m.com[1]->modem_control(), 0);
    // The last traffic is CAT off, with its acknowledge.
    const auto sent = pc.commands_sent();
    EXPECT_EQ(sent.back(), (Bytes{0, 0, 0, 1, 0}));
    EXPECT_FALSE(pc.radio().state().cat_on);
    // The shutdown beep.
    const auto& tones = m.speaker.log();
    EXPECT_NE(std::find_if(tones.begin(), tones.end(), [](const pc::ToneSwitch& t) { return t.frequency_hz == 1500; }), tones.end());
}

// A radio that stops answering after it took a CAT on: kova says on
// leaving that it may be left under CAT control; once a CAT off is taken,
// or when none was owed, it says nothing of it.
TEST_F(Program, ARadioLeftUnderCatIsNamedOnLeaving)
{
    for (const bool silent_after_cat_on : {false, true}) {
        SCOPED_TRACE(silent_after_cat_on ? "silent after start-up's CAT on" : "a radio that answers to the end");
        test::reset_system_state();
        test::HeadlessPc pc;
        if (silent_after_cat_on) {
            // Start-up's CAT on is taken by 1.74 s; the clarifier clear after it fails.
            pc.machine().scheduler.at(1'800'000, [&pc] { pc.radio().faults().silent = true; });
            pc.press_enter();  // the failure screen of start-up
        }
        pc.pause_ms(500);
        pc.press_function_key(10);
        pc.press_enter();  // the failure screen of shutdown's CAT off, where the radio is silent
        EXPECT_EQ(pc.run_to_exit(KOVA), 0);
        EXPECT_EQ(pc.standard_error().find("did not take the last CAT off") != std::string::npos, silent_after_cat_on)
            << pc.standard_error();
        EXPECT_EQ(pc.radio().state().cat_on, silent_after_cat_on);
    }
}

TEST_F(Program, FarewellSaysGoodbyeLast)
{
    test::HeadlessPc pc;
    const auto& line = pc.watch(35, 14, 11);
    pc.press_function_key(10);
    ASSERT_TRUE(pc.run_until_keys_run_out(KOVA));
    EXPECT_NE(std::find(line.begin(), line.end(), "Outta here."), line.end());
    EXPECT_EQ(pc.text(1, 1, 80), std::string(80, ' '));  // the whole screen cleared at the end
}

TEST_F(Program, TestModeRunsFromTheRecordedBlockWithoutRadioTraffic)
{
    test::InDirectory dir;
    {
        std::ofstream f("update.dum", std::ios::binary);
        std::string line(40, 'x');
        line[39] = '\x20';  // wire order: the last character is record position 1
        f << line << "\r\nrest is ignored\r\n";
    }
    TEST = true;
    test::HeadlessPc pc;
    const auto& port1 = pc.watch(31, 14, 21);
    pc.press_function_key(10);
    ASSERT_TRUE(pc.run_until_keys_run_out(KOVA));
    EXPECT_EQ(UPDATE.length(), 40);
    EXPECT_EQ(UPDATE[1], 0x20);
    EXPECT_TRUE(pc.sent(1).empty());
    EXPECT_TRUE(pc.sent(2).empty());
    EXPECT_EQ(std::find(port1.begin(), port1.end(), "Port COM1: closed OK."), port1.end());
    EXPECT_EQ(pc.text(31, 14, 21), std::string(21, ' '));
    // The TNC port was opened in test mode too; the exit procedure closes it.
    EXPECT_EQ(pc.machine().com[1]->modem_control(), 0x0B);
    pc.machine().exit_procedures.run_all();
    EXPECT_EQ(pc.machine().com[1]->modem_control(), 0);
    EXPECT_EQ(pc.machine().vectors.get(0x0B), nullptr);
}

TEST_F(Program, TestModeLeavesTheRadioPortsDeviceAlone)
{
    test::InDirectory dir;
    TEST = true;
    test::HeadlessPc pc;
    pc.press_enter();  // no UPDATE.DUM
    pc.type("+");      // a CAT command: its transaction flushes the radio port's ring
    pc.press_function_key(10);
    ASSERT_TRUE(pc.run_until_keys_run_out(KOVA));
    EXPECT_FALSE(pc.machine().com[0]->activated()) << "the radio port was never set up, only read";
    EXPECT_TRUE(pc.machine().com[1]->activated()) << "the TNC port is set up in test mode too";
}

TEST_F(Program, TestModeWithoutTheFileSaysSoAndRunsOnEmpty)
{
    // A FIFO of that name is no file either, and is not waited on.
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "no file");
        test::InDirectory dir;
        if (fifo) {
            ASSERT_EQ(::mkfifo("UPDATE.DUM", 0600), 0);
        }
        TEST = true;
        test::HeadlessPc pc;
        pc.press_enter();
        STARTUP();
        ASSERT_FALSE(pc.screens_at_key_waits().empty());
        EXPECT_EQ(test::HeadlessPc::text_of(pc.screens_at_key_waits()[0], 41 - 13, 12, 26), "  Cannot find UPDATE.DUM  ");
        EXPECT_EQ(UPDATE.length(), 0);
    }
}

// ------------------------------------------------------------------ an orderly end

// Ctrl-C, a termination signal or a hang-up in the middle of an operation:
// the radio, under CAT control since the operation's CAT on, gets one quiet
// CAT off (the transaction with its tries, no failure screen) before
// everything is put back, and the status is 128 + the signal.
class OrderlyEnd : public Program {
protected:
    test::PcOptions options()
    {
        test::PcOptions o;
        o.termination_signals = true;
        return o;
    }
    void type(test::HeadlessPc& pc, const std::vector<pc::KeyPair>& keys)
    {
        for (const pc::KeyPair& k : keys) pc.press(k);
    }
    test::InDirectory dir;
};

constexpr pc::KeyPair enter_key{13, 0x1C}, right_key{0, 0x4D};
const Bytes up10hz{0, 0, 0, 0, 2};

std::vector<pc::KeyPair> typed(const std::string& text, std::initializer_list<pc::KeyPair> then = {})
{
    std::vector<pc::KeyPair> keys;
    for (const char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
    keys.insert(keys.end(), then);
    return keys;
}

TEST_F(OrderlyEnd, ASignalBetweenCatOnAndCatOffEndsWithOneQuietCatOff)
{
    using namespace test::cat;
    std::ofstream("Y7672MR.MEM") << std::string(9, '\n') << "14503075 00 F 145.030   one\r\n"
                                 << "14503075 00 F 145.030   two\r\n14503075 00 F 145.030   three\r\n";
    struct Case {
        const char* what;
        std::vector<pc::KeyPair> keys;
        Bytes command;  // the signal comes with this command's echo
        int nth;
        int sig;
        std::vector<Bytes> after;  // what is sent after the signal
    };
    const Case cases[] = {
        {"a scan", typed("2" "12.34", {enter_key, right_key}), {0, 0, 0x34, 0x12, 0x04}, 3, SIGINT, {catoff, acknowledge}},
        {"a datafile load", typed("7b"), vtom, 2, SIGTERM, {catoff, acknowledge}},
        {"a single step", typed("+"), up10hz, 1, SIGHUP, {catoff, acknowledge}},
        // Before its acknowledge the radio has not taken the CAT off.
        {"the CAT off that ends an operation", typed("+"), catoff, 2, SIGTERM, {catoff, acknowledge}},
        // Nor the CAT on: it is still off CAT.
        {"the CAT on that starts an operation", typed("+"), caton, 2, SIGUSR1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_system_state();
        test::HeadlessPc pc(options());
        type(pc, c.keys);
        pc.raise_at_echo(c.command, c.nth, c.sig);
        EXPECT_EQ(pc.run_to_exit(KOVA), 128 + c.sig);
        ASSERT_EQ(pc.signal_marks().size(), 1u);
        EXPECT_EQ(pc.blocks_sent_since(pc.signal_marks()[0]), c.after);
        EXPECT_FALSE(pc.radio().state().cat_on);
        EXPECT_EQ(pc.screens_at_key_waits().size(), c.keys.size()) << "a failure screen waited for a key";
        EXPECT_EQ(pc.machine().com[0]->modem_control(), 0) << "the port was closed afterwards";
    }
}

TEST_F(OrderlyEnd, AtTheMainMenuNothingMoreIsSent)
{
    test::HeadlessPc pc(options());
    pc.machine().on_input_wait = [] { std::raise(SIGTERM); };
    EXPECT_EQ(pc.run_to_exit(KOVA), 128 + SIGTERM);
    EXPECT_EQ(pc.commands_sent().size(), 3u);  // start-up's CAT on, clarifier clear, CAT off
}

// A second request while that CAT off runs ends it at once; the rest of the
// way out is as always, and the status is the first signal's.
TEST_F(OrderlyEnd, ASecondSignalDuringTheCatOffEndsAtOnce)
{
    using namespace test::cat;
    test::HeadlessPc pc(options());
    type(pc, typed("2" "12.34", {enter_key, right_key}));
    pc.raise_at_echo({0, 0, 0x34, 0x12, 0x04}, 2, SIGTERM);
    pc.raise_at_echo(catoff, 1, SIGINT);
    const pc::InterruptHandler tick_vector_before = pc.machine().vectors.get(TIMERINT);
    EXPECT_EQ(pc.run_to_exit(KOVA), 128 + SIGTERM);
    ASSERT_EQ(pc.signal_marks().size(), 2u);
    EXPECT_EQ(pc.blocks_sent_since(pc.signal_marks()[0]), (std::vector<Bytes>{catoff}));
    EXPECT_EQ(pc.machine().now_us() - pc.wire()[pc.signal_marks()[1] - 1].time_us, 0) << "it went on after the second signal";
    EXPECT_EQ(pc.machine().com[0]->modem_control(), 0);
    EXPECT_EQ(pc.machine().vectors.get(TIMERINT), tick_vector_before);
}

}  // namespace
