// The simulated TNC: its sign-on, the echo, the commands the terminal's keys
// send and those an operator types, converse mode, the link to a made-up
// station, the traffic it shows at times of its own, and one run of the
// tncsim program on a pseudo-terminal.
#include "sim/tnc.h"

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/simulator_program.h"

namespace {

using sim::LinkState;
using sim::TimedByte;

// The pace at which the terminal sends a command line.
constexpr std::int64_t typing_gap_us = 12'000;

std::string text_of(const std::vector<TimedByte>& bytes)
{
    std::string text;
    for (const TimedByte& b : bytes) text += static_cast<char>(b.value);
    return text;
}

constexpr sim::TncSettings quiet_air{.traffic_interval_us = std::nullopt};

// A TNC with the computer side there and its sign-on taken, and someone at
// the terminal.
struct AtTheTerminal {
    explicit AtTheTerminal(sim::TncSettings settings = quiet_air) : tnc(settings)
    {
        tnc.set_computer_ready(true, now_us);
        const std::vector<TimedByte> sign_on = tnc.wake(*tnc.next_wake_us());
        now_us = sign_on.back().start_us + sim::tnc_byte_time_us;
    }

    // Types `keys` at the terminal's pace; returns everything the TNC sent.
    std::string type(const std::string& keys)
    {
        std::vector<TimedByte> sent;
        for (const char c : keys) {
            now_us += typing_gap_us;
            for (const TimedByte& b : tnc.hear(static_cast<std::uint8_t>(c), now_us)) sent.push_back(b);
        }
        return text_of(sent);
    }

    // Wakes the TNC whenever it wants until `until_us`; what it said.
    std::string listen_until(std::int64_t until_us)
    {
        std::string said;
        while (tnc.next_wake_us() && *tnc.next_wake_us() <= until_us) {
            now_us = *tnc.next_wake_us();
            said += text_of(tnc.wake(now_us));
        }
        now_us = until_us;
        return said;
    }

    sim::Tnc tnc;
    std::int64_t now_us = 1'000'000;
};

TEST(Tnc, SignsOnWhenTheComputerSideComesAndOnlyThen)
{
    sim::Tnc fresh(quiet_air);
    EXPECT_FALSE(fresh.next_wake_us().has_value()) << "nobody there: nothing to say";
    fresh.set_computer_ready(true, 2'000'000);
    ASSERT_EQ(fresh.next_wake_us(), 2'000'000 + sim::sign_on_delay_us);
    const std::vector<TimedByte> sign_on = fresh.wake(*fresh.next_wake_us());
    const std::string text = text_of(sign_on);
    EXPECT_NE(text.find("KOVA simulated multimode TNC"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\nPACKET>")) << text;
    for (std::size_t i = 1; i < sign_on.size(); ++i)
        ASSERT_EQ(sign_on[i].start_us - sign_on[i - 1].start_us, sim::tnc_byte_time_us) << "byte " << i;
    EXPECT_EQ(sim::tnc_byte_time_us, 8333);
    EXPECT_FALSE(fresh.next_wake_us().has_value());

    fresh.set_computer_ready(false, 3'000'000);
    fresh.set_computer_ready(true, 4'000'000);
    EXPECT_EQ(fresh.next_wake_us(), 4'000'000 + sim::sign_on_delay_us) << "signs on again for the next client";
}

TEST(Tnc, EchoesTypingTakesBackspaceAndDelAndIgnoresLineFeeds)
{
    AtTheTerminal t;
    EXPECT_EQ(t.type("MHx\x7F\b\n"), "MHx\b \b\b \b");
    EXPECT_EQ(t.type("\r"), "\r\nMONITOR 4\r\nPACKET>") << "M is what was left";
}

TEST(Tnc, AnswersAreTimedAfterWhatItIsStillSending)
{
    AtTheTerminal t;
    const std::vector<TimedByte> first = t.tnc.hear('H', t.now_us);
    const std::vector<TimedByte> help = t.tnc.hear('\r', t.now_us + 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].start_us, t.now_us + sim::tnc_turnaround_us);
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.front().start_us, first[0].start_us + sim::tnc_byte_time_us);
}

struct CommandCase {
    const char* keys;          // as the terminal sends them
    const char* answer_has;    // words the answer holds
    const char* prompt_after;  // "" in converse mode
    sim::TncState state;       // afterwards, from the built-in parameters
};

const CommandCase command_cases[] = {
    {"H\r", "DISP DISPLAY", "PACKET>", {}},
    {"DISP Z\r", "MONITOR   4", "PACKET>", {}},
    {"M 6\r", "MONITOR 6", "PACKET>", {.monitor = 6}},
    {"BA\r", "Baudot RTTY 45 baud, narrow shift", "BAUDOT>", {.mode = sim::TncMode::baudot}},
    {"RB 45\r", "RBAUD 45", "PACKET>", {}},
    {"RB 75\r", "RBAUD 75", "PACKET>", {.rtty_baud = 75}},
    {"WI OFF\r", "WIDESHIFT OFF", "PACKET>", {}},
    {"WI ON\r", "WIDESHIFT ON", "PACKET>", {.wide_shift = true}},
    {"MH\r", "No stations heard yet", "PACKET>", {}},
    {"PA\r", "packet 1200 baud, VHF", "PACKET>", {}},
    {"V OFF\r", "VHF OFF", "PACKET>", {.vhf = false}},
    {"V ON\r", "VHF ON", "PACKET>", {}},
    {"HB 300\r", "HBAUD 300", "PACKET>", {.hf_baud = 300}},
    {"HB 1200\r", "HBAUD 1200", "PACKET>", {}},
    {"\x03" "D\r", "not connected", "PACKET>", {}},
    {"AL\r", "AMTOR", "AMTOR>", {.mode = sim::TncMode::amtor}},
    {"CS\r", "Link: not connected", "PACKET>", {}},
    {"CONV\r", "Ctrl-C ends", "", {.converse = true}},
    {"\x03\r", "", "PACKET>", {}},
    {"\r", "", "PACKET>", {}},
    // Spellings and mistakes
    {"hb 300\r", "HBAUD 300", "PACKET>", {.hf_baud = 300}},
    {"MONI 0\r", "MONITOR 0", "PACKET>", {.monitor = 0}},
    {"M 7\r", "?MONITOR takes 0 to 6", "PACKET>", {}},
    {"V MAYBE\r", "?VHF takes ON or OFF", "PACKET>", {}},
    {"HB 9600\r", "?HBAUD takes 300 or 1200", "PACKET>", {}},
    {"XYZZY\r", "?unknown command XYZZY", "PACKET>", {}},
    {"MHX 1\x03MH\r", "No stations heard yet", "PACKET>", {}},  // Ctrl-C dropped the line typed so far
    // What an operator types first
    {"MYCALL\r", "MYCALL N0CALL", "PACKET>", {}},
    {"my w1aw-5\r", "MYCALL W1AW-5", "PACKET>", {.mycall = "W1AW-5"}},
    {"MYC W1AW-0\r", "MYCALL W1AW", "PACKET>", {.mycall = "W1AW"}},
    {"MY W1AW\rDISP\r", "MYCALL    W1AW      ECHO      ON", "PACKET>", {.mycall = "W1AW"}},
    {"MY TOOLONG\r", "?MYCALL takes a callsign: 1 to 6 letters and digits, -1 to -15 after", "PACKET>", {}},
    {"MY W1AW-16\r", "?MYCALL takes a callsign", "PACKET>", {}},
    {"MY W1/AW\r", "?MYCALL takes a callsign", "PACKET>", {}},
    {"MY W1AW K1AB\r", "?MYCALL takes a callsign", "PACKET>", {}},
    {"U\r", "UNPROTO CQ", "PACKET>", {}},
    {"U beacon v relay1,k0demo-7\r", "UNPROTO BEACON VIA RELAY1,K0DEMO-7", "PACKET>", {.unproto = "BEACON VIA RELAY1,K0DEMO-7"}},
    {"U ID VIA RELAY1 RELAY2\rDISP\r", "UNPROTO   ID VIA RELAY1,RELAY2", "PACKET>", {.unproto = "ID VIA RELAY1,RELAY2"}},
    {"U CQ VIA\r", "?UNPROTO takes a callsign, then VIA and up to 8 digipeaters", "PACKET>", {}},
    {"U CQ VIA A,B,C,D,E,F,G,H,I\r", "?UNPROTO takes", "PACKET>", {}},
    {"C\r", "Link: not connected", "PACKET>", {}},
    {"C K0DEMO\r", "Calling K0DEMO", "PACKET>", {.link = LinkState::calling, .link_call = "K0DEMO"}},
    {"CON w0test-2 via relay1\r", "Calling W0TEST-2 VIA RELAY1", "PACKET>", {.link = LinkState::calling, .link_call = "W0TEST-2"}},
    {"C K0DEMO\rC\r", "Link: calling K0DEMO", "PACKET>", {.link = LinkState::calling, .link_call = "K0DEMO"}},
    {"C K0DEMO\rCS\r", "Link: calling K0DEMO   Air:", "PACKET>", {.link = LinkState::calling, .link_call = "K0DEMO"}},
    {"C K0DEMO\rC RELAY1\r", "?Link: calling K0DEMO; D ends it", "PACKET>", {.link = LinkState::calling, .link_call = "K0DEMO"}},
    {"C K0DEMO X\r", "?CONNECT takes a callsign, then VIA", "PACKET>", {}},
    {"BA\rC K0DEMO\r", "?CONNECT is for packet mode: PA first", "BAUDOT>", {.mode = sim::TncMode::baudot}},
    {"K\r", "Converse: each line goes out unlinked to CQ; Ctrl-C ends", "", {.converse = true}},
    {"CONVE\r", "Ctrl-C ends", "", {.converse = true}},
};

TEST(Tnc, TheTerminalsCommandLinesGetTheirAnswersAndPrompts)
{
    for (const CommandCase& c : command_cases) {
        SCOPED_TRACE(c.keys);
        AtTheTerminal t;
        const std::string answer = t.type(c.keys);
        EXPECT_NE(answer.find(c.answer_has), std::string::npos) << answer;
        EXPECT_TRUE(answer.ends_with(std::string("\r\n") + c.prompt_after)) << answer;
        EXPECT_EQ(t.tnc.state(), c.state);
        // Every line fits the terminal's 76-column receive window.
        std::istringstream lines(answer);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 77u) << line;  // with its CR
    }
}

TEST(Tnc, ConverseEchoesLinesOfAnyLengthAndCtrlCGoesBackToCommandMode)
{
    AtTheTerminal t;
    const std::string long_line(300, 'x');
    EXPECT_EQ(t.type(long_line), std::string(128, 'x')) << "a command line takes 128 characters";
    t.type("\x03");
    t.type("CONV\r");
    EXPECT_EQ(t.type("hello there\r"), "hello there\r\n");
    EXPECT_EQ(t.type(long_line + "\r"), long_line + "\r\n") << "a paste in converse is echoed whole";
    EXPECT_EQ(t.type("\x03"), "\r\nPACKET>") << "Ctrl-C answers with the command prompt";
    EXPECT_FALSE(t.tnc.state().converse);
    EXPECT_EQ(t.type("\r"), "\r\nPACKET>");
}

TEST(Tnc, AMadeUpStationAnswersACallCopiesEachLineBackAndEndsTheLinkOnBye)
{
    AtTheTerminal t;
    t.type("MY W1AW\r");
    EXPECT_EQ(t.type("C K0DEMO\r"), "C K0DEMO\r\nCalling K0DEMO\r\nPACKET>");
    ASSERT_EQ(t.tnc.next_wake_us(), t.now_us + sim::link_answer_us);
    EXPECT_EQ(t.listen_until(t.now_us + sim::link_answer_us),
              "\r\n*** CONNECTED to K0DEMO\r\n"
              "K0DEMO: Hello W1AW, this made-up station copies back\r\n"
              "every line you send; B or BYE ends the link.\r\n")
        << "converse mode, so no prompt";
    EXPECT_EQ(t.tnc.state(), (sim::TncState{.converse = true, .mycall = "W1AW", .link = LinkState::connected, .link_call = "K0DEMO"}));

    EXPECT_EQ(t.type("hello there\r"), "hello there\r\n");
    EXPECT_EQ(t.listen_until(t.now_us + sim::link_answer_us), "K0DEMO copies: hello there\r\n")
        << "on the line the echo's line end began";

    // Command mode keeps the link; the station's answer comes all the same,
    // and a command being typed is offered again after it.
    t.type("how copy?\r\x03");
    EXPECT_EQ(t.type("CS"), "CS");
    EXPECT_EQ(t.listen_until(t.now_us + sim::link_answer_us), "\r\nK0DEMO copies: how copy?\r\nPACKET>CS");
    EXPECT_NE(t.type("\r").find("Link: connected to K0DEMO   Air:"), std::string::npos);
    EXPECT_NE(t.type("C RELAY1\r").find("?Link: connected to K0DEMO; D ends it"), std::string::npos);
    EXPECT_NE(t.type("CONV\r").find("Converse with K0DEMO: each line goes to it; Ctrl-C ends"), std::string::npos);

    EXPECT_EQ(t.type("bye\r"), "bye\r\n");
    EXPECT_EQ(t.listen_until(t.now_us + sim::link_answer_us), "73 W1AW de K0DEMO\r\n*** DISCONNECTED\r\nPACKET>")
        << "back in command mode";
    EXPECT_EQ(t.tnc.state(), (sim::TncState{.mycall = "W1AW"}));
    EXPECT_FALSE(t.tnc.next_wake_us().has_value());
}

TEST(Tnc, ACallNobodyAnswersTimesOutAndDisconnectOrAnotherModeEndsACallOrALinkAtOnce)
{
    AtTheTerminal t;
    t.type("C N0BODY\r");
    const std::int64_t called_us = t.now_us;
    EXPECT_EQ(t.listen_until(called_us + sim::connect_time_out_us - 1), "");
    EXPECT_EQ(t.listen_until(called_us + sim::connect_time_out_us), "\r\n*** retry count exceeded\r\n*** DISCONNECTED\r\nPACKET>");
    EXPECT_EQ(t.tnc.state(), sim::TncState{});

    // A made-up station through a digipeater nobody hears does not answer
    // either; D stops calling it.
    t.type("C K0DEMO V NOONE\r");
    EXPECT_EQ(t.listen_until(t.now_us + sim::link_answer_us), "");
    EXPECT_EQ(t.type("D\r"), "D\r\n*** DISCONNECTED\r\nPACKET>");
    EXPECT_EQ(t.type("D\r"), "D\r\nNo link to end: not connected\r\nPACKET>");
    EXPECT_FALSE(t.tnc.next_wake_us().has_value()) << "nothing more to come";

    // What F8 sends ends a link, and the answer on its way with it.
    t.type("C RELAY1\r");
    t.listen_until(t.now_us + sim::link_answer_us);
    t.type("anyone?\r");
    EXPECT_EQ(t.type("\x03" "D\r"), "\r\nPACKET>D\r\n*** DISCONNECTED\r\nPACKET>");
    EXPECT_EQ(t.listen_until(t.now_us + 60'000'000), "");

    t.type("C W0TEST-2\r");
    t.listen_until(t.now_us + sim::link_answer_us);
    t.type("\x03");
    EXPECT_EQ(t.type("BA\r"), "BA\r\n*** DISCONNECTED\r\nNow Baudot RTTY 45 baud, narrow shift\r\nBAUDOT>");
    EXPECT_EQ(t.tnc.state(), sim::TncState{.mode = sim::TncMode::baudot});
}

TEST(Tnc, BytesAtAnyOtherLineSettingsAreNoise)
{
    AtTheTerminal t;
    t.tnc.set_line({9600, 8, 'N', 1});
    EXPECT_EQ(t.type("H\r"), "");
    t.tnc.set_line(sim::tnc_line);
    EXPECT_EQ(t.type("\r"), "\r\nPACKET>") << "the noise left no command behind";
}

TEST(Tnc, TrafficComesAtTimesOfItsOwnAndShowsAsTheModeAllows)
{
    AtTheTerminal t({.traffic_interval_us = 10'000'000});
    // The first transmission comes one mean interval after the computer
    // side came, the later ones half to one and a half intervals apart.
    ASSERT_EQ(t.tnc.next_wake_us(), 1'000'000 + 10'000'000);
    const std::string frame = t.listen_until(11'000'000);
    EXPECT_EQ(frame, "\r\nK0DEMO>BEACON: KOVA demo network, all stations here are made up\r\nPACKET>");
    ASSERT_TRUE(t.tnc.next_wake_us().has_value());
    EXPECT_GE(*t.tnc.next_wake_us(), 11'000'000 + 5'000'000);
    EXPECT_LE(*t.tnc.next_wake_us(), 11'000'000 + 15'000'000);

    t.type("M 0\r");
    EXPECT_EQ(t.listen_until(60'000'000), "") << "monitor off: frames are heard but not shown";
    const std::string heard = t.type("MH\r");
    EXPECT_NE(heard.find("K0DEMO"), std::string::npos) << heard;
    EXPECT_NE(heard.find("W0TEST-2"), std::string::npos) << heard;

    t.type("BA\r");
    t.type("R");  // a command half typed is offered again after the traffic
    const std::string rtty = t.listen_until(100'000'000);
    EXPECT_NE(rtty.find(" DE K0DEMO"), std::string::npos) << rtty;
    EXPECT_TRUE(rtty.ends_with("\r\nBAUDOT>R")) << rtty;

    t.tnc.set_computer_ready(false, t.now_us);
    EXPECT_EQ(t.listen_until(200'000'000), "") << "nobody there: nothing sent";
}

// The program itself, where the build put it.
TEST(TncSimProgram, SignsOnAndAnswersOnItsPseudoTerminal)
{
    test::SimulatorProgram simulator(TNCSIM_PATH, {"--quiet"});
    ASSERT_FALSE(simulator.path().empty()) << "no pty path printed";

    const int fd = simulator.open_line(B1200);
    ASSERT_GE(fd, 0) << simulator.path();
    EXPECT_NE(test::read_until(fd, "PACKET>").find("KOVA simulated multimode TNC"), std::string::npos);
    ASSERT_EQ(::write(fd, "CS\r", 3), 3);
    EXPECT_NE(test::read_until(fd, "PACKET>").find("Link: not connected"), std::string::npos);
    ::close(fd);

    const int status = simulator.terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
