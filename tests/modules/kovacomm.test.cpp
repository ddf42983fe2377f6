// The serial rings and the CAT transaction, against the simulated radio on
// the virtual clock.
#include "modules/kovacomm_cat.h"

#include <gtest/gtest.h>

#include "modules/kovautil.h"
#include "pc/pc.h"
#include "tests/support/cat_commands.h"
#include "tests/support/headless_pc.h"
#include "tests/support/serial_ports.h"
#include "tests/support/system_state.h"

namespace {

using test::Bytes;
using namespace test::cat;

const Bytes up10{0, 0, 0, 0, 2};

STRING5 command(const Bytes& b)
{
    STRING5 s;
    for (auto v : b) s += v;
    return s;
}

class RadioPort : public test::SystemTest {
protected:
    explicit RadioPort(test::PcOptions options = {}) : pc(options) { test::open_radio_port(); }
    ~RadioPort() override { COMMEXITPROC(); }

    test::HeadlessPc pc;
};

// ------------------------------------------------------------------ ports and rings

TEST_F(RadioPort, SetupProgramsTheControllerAndHooksTheLine)
{
    auto& uart = *pc.machine().com[0];
    EXPECT_EQ(uart.line().baud(), 4800);
    EXPECT_EQ(uart.line().data_bits(), 8);
    EXPECT_EQ(uart.line().stop_bits(), 2);
    EXPECT_EQ(uart.line().parity(), 'N');
    EXPECT_EQ(uart.modem_control(), 0x0B);
    EXPECT_EQ(pc.machine().pic.mask() & 0x10, 0);
    EXPECT_EQ(pc.machine().vectors.get(0x0C), &RINCOMING);
}

TEST_F(RadioPort, ExitProcedureRestoresOnceAndASecondRunChangesNothing)
{
    COMMEXITPROC();
    auto& m = pc.machine();
    EXPECT_EQ(m.vectors.get(0x0C), nullptr);
    EXPECT_EQ(m.pic.mask(), 0xB8);
    EXPECT_EQ(m.com[0]->modem_control(), 0);
    COMMEXITPROC();
    EXPECT_EQ(m.vectors.get(0x0C), nullptr);
    EXPECT_EQ(m.pic.mask(), 0xB8);
}

TEST_F(RadioPort, FirstByteLandsInSlot1AndTheRingWrapsAfter1023)
{
    auto& uart = *pc.machine().com[0];
    uart.line_received(0x41);
    pc.machine().enable_interrupts();
    EXPECT_EQ(RLASTSAVED, 1);
    EXPECT_EQ(RBUFFER[1], 0x41);
    for (int i = 2; i <= 1023; ++i) {
        uart.line_received(static_cast<std::uint8_t>(i));
        pc.machine().enable_interrupts();
    }
    EXPECT_EQ(RLASTSAVED, 1023);
    EXPECT_TRUE(RCHARREADY());
    uart.line_received(0x42);  // the 1024th: the ring reads empty and all are lost
    pc.machine().enable_interrupts();
    EXPECT_EQ(RLASTSAVED, 0);
    EXPECT_EQ(RBUFFER[0], 0x42);
    EXPECT_FALSE(RCHARREADY());
}

TEST_F(RadioPort, AFullTerminalRingKeepsWhatWaitsAndDropsWhatComesOnTop)
{
    test::open_terminal_port();
    const auto arrive = [this](int value) {
        pc.machine().com[1]->line_received(static_cast<std::uint8_t>(value));
        pc.machine().enable_interrupts();
    };
    for (int i = 0; i < 1030; ++i) arrive(i);
    ASSERT_TRUE(TCHARREADY());
    for (int i = 0; i < 1023; ++i) ASSERT_EQ(TINCHAR(), static_cast<Char>(i)) << "character " << i;
    EXPECT_FALSE(TCHARREADY());
    arrive('n');  // room again: the ring goes on
    ASSERT_TRUE(TCHARREADY());
    EXPECT_EQ(TINCHAR(), 'n');
}

TEST_F(RadioPort, ReadingAnEmptyRingGivesTheOldSlotAndRunsAhead)
{
    FLUSHRBUFFER();
    EXPECT_EQ(RINCHAR(), 0);
    EXPECT_TRUE(RCHARREADY());  // the read index is now past the saved one
}

TEST_F(RadioPort, OpeningTheTerminalPortResetsTheRadioRingIndexes)
{
    pc.machine().com[0]->line_received(7);
    pc.machine().enable_interrupts();
    ASSERT_TRUE(RCHARREADY());
    test::open_terminal_port();
    EXPECT_FALSE(RCHARREADY());
    EXPECT_EQ(pc.machine().com[1]->line().baud(), 1200);
    EXPECT_EQ(pc.machine().com[1]->line().stop_bits(), 1);
}

// The echo rule both transactions judge by: all five bytes in, each the
// command's.  A byte that has not come keeps its preset and matches nothing,
// even where the preset is the command's byte (zeros, and CAT on).
TEST_F(RadioPort, AnEchoIsTheWholeCommandBackAndAMissingByteMatchesNothing)
{
    struct Case {
        const char* what;
        Bytes command;
        Bytes arrived;
        Bytes preset;
        bool echoed;
        Bytes echo;
    };
    const Bytes zeros{0, 0, 0, 0, 0};
    const Case cases[] = {
        {"the whole echo", up10, up10, {'U', 'U', 'U', 'U', 'U'}, true, up10},
        {"one byte wrong", up10, {0, 0, 0, 1, 2}, {'U', 'U', 'U', 'U', 'U'}, false, {0, 0, 0, 1, 2}},
        {"four bytes of five", up10, {0, 0, 0, 0}, {'U', 'U', 'U', 'U', 'U'}, false, {0, 0, 0, 0, 'U'}},
        {"a silent line, CAT on and a preset of zeros", caton, {}, zeros, false, zeros},
        {"the last byte missing where the preset is the command's", caton, {0, 0, 0, 0}, zeros, false, zeros},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FLUSHRBUFFER();
        for (const auto b : c.arrived) {
            RLASTSAVED = static_cast<Integer>(RLASTSAVED + 1);
            RBUFFER[static_cast<std::size_t>(RLASTSAVED)] = b;
        }
        INST = command(c.command);
        SETECHO(command(c.preset));
        EXPECT_EQ(TAKEECHO(), c.echoed);
        EXPECT_EQ(ECHOTEXT(), command(c.echo));
    }
}

// ------------------------------------------------------------------ the transaction

TEST_F(RadioPort, OneTransactionSendsTheCommandThenTheAcknowledgeAndTakesTheReply)
{
    CATSEND(command(caton), 86);
    EXPECT_EQ(test::blocks_of(pc.sent()), (std::vector<Bytes>{caton, acknowledge}));
    EXPECT_TRUE(ECHOVALID);
    EXPECT_TRUE(CLOCKFLAG);
    EXPECT_EQ(UPDATE.length(), 86);
    const auto block = pc.radio().status_block();
    for (int k = 1; k <= 86; ++k) ASSERT_EQ(UPDATE[k], block[static_cast<std::size_t>(k - 1)]) << "position " << k;
}

TEST_F(RadioPort, TheIndicatorShowsTheCommandGoingOutAndTheEchoComingBack)
{
    const auto& indicator = pc.watch(69, 4, 10);
    CATSEND(command(caton), 86);
    EXPECT_EQ(indicator, (std::vector<std::string>{std::string(10, '\0'), "Inst\x10     ", std::string(10, ' '),
                                                   "     \x11" "Echo", "Inst\x10     ", std::string(10, ' ')}));
}

TEST_F(RadioPort, ShortReplyRefreshesOnlyTheTailOfTheRecord)
{
    CATSEND(command(caton), 86);
    const STRING86 before = UPDATE;
    // The radio changes both ends of its record meanwhile: a 5-byte reply
    // brings the new tail (memory 9's tone and mode) and leaves the old head.
    auto& radio = pc.radio().state();
    radio.memories[9].mode = sim::Mode::am;
    radio.memories[9].tone_code = 40;
    radio.vfo_a.freq_10hz = 700'000;
    CATSEND(command(up10), 5);
    const auto block = pc.radio().status_block();
    ASSERT_NE(block[85], before[86]);
    ASSERT_NE(block[14], before[15]);
    for (int k = 1; k <= 81; ++k) ASSERT_EQ(UPDATE[k], before[k]) << "position " << k;
    for (int k = 82; k <= 86; ++k) ASSERT_EQ(UPDATE[k], block[static_cast<std::size_t>(k - 1)]) << "position " << k;
}

TEST_F(RadioPort, AStrayByteWaitingBeforeACommandIsNotTakenForTheEcho)
{
    pc.machine().com[0]->line_received(0x99);
    pc.machine().enable_interrupts();
    ASSERT_TRUE(RCHARREADY());
    CATSEND(command(up10), 5);
    EXPECT_EQ(test::blocks_of(pc.sent()), (std::vector<Bytes>{up10, acknowledge}));
}

TEST_F(RadioPort, ARadioThatNeverAnswersIsTriedThreeTimesThenTheRs232ScreenShows)
{
    pc.radio().faults().silent = true;
    pc.press_enter();
    EXPECT_THROW(CATSEND(command(up10), 5), OPERATIONABANDONED);
    EXPECT_EQ(test::blocks_of(pc.sent()), (std::vector<Bytes>{up10, up10, up10}));
    ASSERT_EQ(pc.screens_at_key_waits().size(), 1u);
    const auto& screen = pc.screens_at_key_waits()[0];
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 2 + 40 - 16, 12, 32), " Is RS-232 Interface turned on? ");
    EXPECT_EQ(screen.attribute(2 + 40 - 16 - 1, 11), 0x4F | 0x80);
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 5, 25, 25), "<Return> for Main Menu...");
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 2, 14, 78), std::string(78, ' '));  // the device is there
    EXPECT_EQ(pc.text(26, 12, 32), std::string(32, ' '));  // the window is cleared after the key
    EXPECT_TRUE(CLOCKFLAG);
    EXPECT_EQ(UPDATE.length(), 0);  // nothing was taken
}

class MissingRadioDevice : public RadioPort {
protected:
    MissingRadioDevice() : RadioPort({.com1 = test::Peer::missing_device}) {}
};

TEST_F(MissingRadioDevice, TheRs232ScreenSaysWhyTheDeviceIsNotThere)
{
    pc.press_enter();
    EXPECT_THROW(CATSEND(command(up10), 5), OPERATIONABANDONED);
    ASSERT_EQ(pc.screens_at_key_waits().size(), 1u);
    const auto& screen = pc.screens_at_key_waits()[0];
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 2 + 40 - 16, 12, 32), " Is RS-232 Interface turned on? ");
    // On the blank lines below, word-wrapped and centred as the message.
    std::string told;
    for (int row = 14; row <= 17; ++row) {
        std::string line = test::HeadlessPc::text_of(screen, 2, row, 78);
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) told += (told.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(told, pc::port_device_problem(pc::Machine::com1_base));
    EXPECT_NE(told.find("COM1: cannot open " + std::string(test::missing_device_path)), std::string::npos) << told;
}

TEST_F(RadioPort, TheTryCounterCountsEachFailedSend)
{
    pc.radio().faults().silent = true;
    const auto& indicator = pc.watch(74, 4, 5);
    pc.press_enter();
    EXPECT_THROW(CATSEND(command(up10), 5), OPERATIONABANDONED);
    std::vector<std::string> counters;
    for (const auto& v : indicator)
        if (v.rfind("Try", 0) == 0) counters.push_back(v);
    EXPECT_EQ(counters, (std::vector<std::string>{"Try 1", "Try 2", "Try 3"}));
}

TEST_F(RadioPort, APartialEchoShowsTheCommandErrorWithTheMissingBytesAs55)
{
    pc.radio().faults().echo_bytes = 3;
    const Bytes up{0, 0, 0, 0x11, 0x0A};
    pc.press_enter();
    EXPECT_THROW(CATSEND(command(up), 8), OPERATIONABANDONED);
    ASSERT_EQ(pc.screens_at_key_waits().size(), 1u);
    const auto& screen = pc.screens_at_key_waits()[0];
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 2 + 40 - 8, 12, 17), "  Command error  ");
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 32, 14, 5), "Inst:");
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 39, 14, 15), "00 00 00 11 0A ");
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 32, 15, 5), "Echo:");
    EXPECT_EQ(test::HeadlessPc::text_of(screen, 39, 15, 15), "00 00 00 55 55 ");
    EXPECT_EQ(screen.attribute(38, 13), 0x0F);  // the bytes in SFG on DBG
    for (const auto& b : test::blocks_of(pc.sent())) EXPECT_NE(b, acknowledge);
}

// Each of the five bytes counts: an echo wrong in any one of them is tried
// again, and only the correct echo of the second try is acknowledged.
TEST_F(RadioPort, AnEchoWrongInAnyOneByteIsTriedAgainAndTheCorrectOneAcknowledgedOnce)
{
    for (std::size_t position = 1; position <= 5; ++position) {
        SCOPED_TRACE(position);
        pc.radio().faults().wrong_echo_byte = position;
        pc.clear_wire();
        const auto& indicator = pc.watch(74, 4, 5);
        CATSEND(command(up10), 5);
        EXPECT_EQ(test::blocks_of(pc.sent()), (std::vector<Bytes>{up10, up10, acknowledge}));
        std::vector<std::string> judged;
        for (const auto& v : indicator)
            if (v == "Try 1" || v == "\x11" "Echo") judged.push_back(v);
        EXPECT_EQ(judged, (std::vector<std::string>{"Try 1", "\x11" "Echo"}));
    }
}

TEST_F(RadioPort, TheTransactionIsPacedByItsFixedWaits)
{
    const std::int64_t start = pc.machine().now_us();
    CATSEND(command(caton), 86);
    // 5 x 20 ms, 225 ms, 25 ms, 5 x 20 ms, 86 x 15 ms
    EXPECT_EQ(pc.machine().now_us() - start, (100 + 225 + 25 + 100 + 1290) * 1000);
}

TEST_F(RadioPort, TheClockDoesNotDrawDuringATransaction)
{
    CLOCKFLAG = true;
    bool drawn_meanwhile = false;
    pc.machine().com[0]->set_observer([&](bool, std::uint8_t) { drawn_meanwhile |= CLOCKFLAG; });
    CATSEND(command(caton), 86);
    EXPECT_FALSE(drawn_meanwhile);
    EXPECT_TRUE(CLOCKFLAG);
}

TEST_F(RadioPort, CatOnAndOffKeepTheirIndicators)
{
    CATACTIVE();
    EXPECT_EQ(pc.text(65, 4, 5), "CAT: ");
    EXPECT_EQ(pc.attribute(65, 4), 30);
    CATINACTIVE();
    EXPECT_EQ(pc.text(65, 4, 14), "CAT: Inactive ");
    EXPECT_EQ(pc.attribute(70, 4), 31);
}

TEST_F(RadioPort, AnOperationAbandonedAfterCatOnSwitchesCatOffWithoutAScreenOfItsOwn)
{
    CATACTIVE();
    pc.radio().faults().echo_bytes = 3;
    // The radio echoes properly again once the failure screen is up.
    const auto wait_for_key = pc.machine().on_input_wait;
    pc.machine().on_input_wait = [&] {
        pc.radio().faults().echo_bytes.reset();
        wait_for_key();
    };
    pc.press_enter();
    EXPECT_THROW(CATSEND(command(up10), 5), OPERATIONABANDONED);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, up10, up10, up10, catoff}));
    EXPECT_FALSE(pc.radio().state().cat_on);
    EXPECT_EQ(pc.screens_at_key_waits().size(), 1u);
    EXPECT_EQ(pc.text(65, 4, 14), "CAT: Inactive ");
    EXPECT_TRUE(CLOCKFLAG);
}

TEST_F(RadioPort, NoExtraTrafficWhenCatOnNeverAnsweredOrCatOffItselfFailed)
{
    pc.radio().faults().silent = true;
    pc.press_enter();
    EXPECT_THROW(CATACTIVE(), OPERATIONABANDONED);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, caton, caton}));

    pc.radio().faults().silent = false;
    CATACTIVE();
    pc.clear_wire();
    pc.radio().faults().silent = true;
    pc.press_enter();
    EXPECT_THROW(CATINACTIVE(), OPERATIONABANDONED);
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{catoff, catoff, catoff}));
}

// ------------------------------------------------------------------ prompt timing

// What one transaction left behind, and when it ended.
struct Outcome {
    std::vector<std::string> traffic;
    bool abandoned = false;
    std::string echo;
    bool echo_valid = false;
    std::string update;
    std::vector<std::string> screens_at_key_waits;  // every row of each, one after the other
    std::int64_t elapsed_us = 0;
    std::vector<test::WireByte> wire;
};

// CATSEND(command, reply) on a PC of its own, with the radio's faults set;
// first the command's first `cut_off` bytes alone, as a block cut off by the
// program's end leaves the radio out of step.
Outcome transaction(bool prompt, const sim::Faults& faults, const Bytes& bytes, Integer reply, std::size_t cut_off = 0)
{
    test::reset_system_state();  // a CAT on of the case before leaves CAT on
    test::PcOptions options;
    options.prompt_reply_waits = prompt;
    test::HeadlessPc pc(options);
    test::open_radio_port();
    pc.radio().faults() = faults;
    pc.press_enter();  // for a failure screen
    Outcome outcome;
    const std::int64_t start_us = pc.machine().now_us();
    for (std::size_t i = 0; i < cut_off; ++i) {
        OUTCHAR(bytes[i], static_cast<Integer>(RCOMBASE));
        pc::delay_ms(RICD);
    }
    try {
        CATSEND(command(bytes), reply);
    } catch (const OPERATIONABANDONED&) {
        outcome.abandoned = true;
    }
    outcome.elapsed_us = pc.machine().now_us() - start_us;
    outcome.traffic = pc.traffic();
    outcome.echo = std::string(ECHOTEXT().view());
    outcome.echo_valid = ECHOVALID;
    outcome.update = std::string(UPDATE.view());
    for (const auto& screen : pc.screens_at_key_waits())
        for (int row = 1; row <= 25; ++row) outcome.screens_at_key_waits.push_back(test::HeadlessPc::text_of(screen, 1, row, 80));
    outcome.wire = pc.wire();
    COMMEXITPROC();
    return outcome;
}

struct TimingCase {
    const char* name;
    sim::Faults faults;
    Bytes command;
    Integer reply;
    bool prompt_is_sooner;  // else every wait runs to its time-out, as prescribed
    std::size_t cut_off = 0;  // bytes of the command sent alone first
};

sim::Faults fault(void (*set)(sim::Faults&))
{
    sim::Faults faults;
    set(faults);
    return faults;
}

const TimingCase timing_cases[] = {
    {"a radio that answers", {}, caton, 86, true},
    {"a wrong echo, then a correct one", fault([](sim::Faults& f) { f.wrong_echo_byte = 1; }), up10, 5, true},
    {"an echo 200 ms after the command", fault([](sim::Faults& f) { f.echo_delay_us = 200'000; }), up10, 5, true},
    {"a silent radio", fault([](sim::Faults& f) { f.silent = true; }), up10, 5, false},
    // One byte short: the wait is for all of them, not for most.
    {"an echo of four of its five bytes", fault([](sim::Faults& f) { f.echo_bytes = 4; }), up10, 5, false},
    {"a reply of 85 of its 86 bytes", fault([](sim::Faults& f) { f.answer_bytes = 85; }), caton, 86, true},
    {"a stray byte ahead of every second block", fault([](sim::Faults& f) { f.noise_every = 2; }), up10, 5, true},
    // The radio takes the first try out of step and drops the rest of it
    // only after a pause: the wrong echo's full wait gives it one.
    {"a radio out of step after a block cut off", {}, up10, 5, true, 3},
};

class CatTiming : public test::SystemTest {};

TEST_F(CatTiming, PromptTimingSendsTheSameBytesInTheSameOrderAndJudgesEveryRadioAsBefore)
{
    for (const TimingCase& c : timing_cases) {
        SCOPED_TRACE(c.name);
        const Outcome prescribed = transaction(false, c.faults, c.command, c.reply, c.cut_off);
        const Outcome prompt = transaction(true, c.faults, c.command, c.reply, c.cut_off);
        EXPECT_EQ(prompt.traffic, prescribed.traffic);
        EXPECT_EQ(prompt.abandoned, prescribed.abandoned);
        EXPECT_EQ(prompt.echo, prescribed.echo);
        EXPECT_EQ(prompt.echo_valid, prescribed.echo_valid);
        EXPECT_EQ(prompt.update, prescribed.update);
        EXPECT_EQ(prompt.screens_at_key_waits, prescribed.screens_at_key_waits);
        if (c.prompt_is_sooner)
            EXPECT_LT(prompt.elapsed_us, prescribed.elapsed_us);
        else
            EXPECT_EQ(prompt.elapsed_us, prescribed.elapsed_us);
    }
}

// An echo that comes after its wait is over belongs to the try it echoes:
// the next try's block goes out meanwhile, and its own echo is the one
// judged.  A radio that always echoes that late fails every try, and
// nothing is acknowledged that the radio may have taken out of step.
TEST_F(CatTiming, AnEchoLaterThanItsWaitIsNotTakenForTheNextTrysEcho)
{
    for (const bool prompt : {false, true}) {
        SCOPED_TRACE(prompt ? "prompt" : "prescribed");
        const Outcome late = transaction(prompt, fault([](sim::Faults& f) { f.echo_delay_us = 240'000; }), caton, 86);
        EXPECT_TRUE(late.abandoned);
        EXPECT_FALSE(late.echo_valid);
        std::vector<std::uint8_t> sent;
        for (const test::WireByte& b : late.wire)
            if (b.outgoing) sent.push_back(b.value);
        EXPECT_EQ(test::blocks_of(sent), (std::vector<Bytes>{caton, caton, caton}));  // no acknowledge
    }
}

TEST_F(CatTiming, PromptWaitsEndAsTheEchoAndTheReplyAreIn)
{
    const Outcome prompt = transaction(true, {}, caton, 86);
    const auto& wire = prompt.wire;
    // Command, echo, acknowledge, reply: each wait ends when the line has
    // been quiet for 5 ms after the last byte it was for; the acknowledge
    // goes out 25 ms after that, and the transaction ends 5 ms after the
    // reply's last byte.
    ASSERT_EQ(wire.size(), 5u + 5 + 5 + 86);
    ASSERT_FALSE(wire[9].outgoing);
    ASSERT_TRUE(wire[10].outgoing);
    EXPECT_EQ(wire[10].time_us - wire[9].time_us, 5'000 + 25'000);
    EXPECT_EQ(wire.back().time_us - wire.front().time_us + 5'000, prompt.elapsed_us);

    // A reply that stays short waits its full time after the acknowledge.
    const Outcome short_reply = transaction(true, fault([](sim::Faults& f) { f.answer_bytes = 3; }), caton, 86);
    ASSERT_EQ(short_reply.wire.size(), 5u + 5 + 5 + 3);
    EXPECT_EQ(short_reply.wire.front().time_us + short_reply.elapsed_us - short_reply.wire[14].time_us, (20 + 86 * 15) * 1000);
}

// ------------------------------------------------------------------ test mode

class TestMode : public test::SystemTest {
protected:
    TestMode() : pc(test::PcOptions{.com1 = test::Peer::nothing, .com2 = test::Peer::nothing, .arguments = {}}) { TEST = true; }
    test::HeadlessPc pc;
};

TEST_F(TestMode, SendsNothingAndKeepsTheRecord)
{
    UPDATE = "abc";
    CATSEND(command(up10), 5);
    EXPECT_TRUE(pc.sent().empty());
    EXPECT_EQ(UPDATE, "abc");
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(ECHO[i], up10[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(pc.text(69, 4, 4), std::string(4, '\0'));  // no "Inst"
}

}  // namespace
