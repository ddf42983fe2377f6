// The machine under the virtual clock: time passes only in its waits, timed
// events run in order, the timer interrupt and the BIOS tick count, the
// interrupt flag, waiting for keys, line input, video memory, halting, the
// exit procedures and the operator's break.
#include "pc/host/termination_signals.h"
#include "pc/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "tests/support/allocation_count.h"
#include "tests/support/headless_pc.h"
#include "tests/support/net_client.h"

namespace {

constexpr std::int64_t tick_us = pc::timer_divisor * 1'000'000 / pc::timer_input_hz;  // about 54925

// Interrupt handlers are plain functions, as vectors hold them; what they
// see is kept here and cleared by each test.
struct HandlerLog {
    int calls = 0;
    std::vector<bool> interrupts_enabled;
    std::vector<std::uint32_t> tick_counts;
    std::vector<std::int64_t> times_us;
};
HandlerLog handler_log;

std::uint32_t bios_tick_count()
{
    std::uint32_t count = 0;
    for (std::uint16_t i = 0; i < 4; ++i)
        count |= static_cast<std::uint32_t>(pc::peek_byte(pc::bios_data_segment, static_cast<std::uint16_t>(pc::tick_count_offset + i))) << (8 * i);
    return count;
}

void user_tick()
{
    ++handler_log.calls;
    handler_log.interrupts_enabled.push_back(pc::Machine::current().interrupts_enabled());
    handler_log.tick_counts.push_back(bios_tick_count());
    handler_log.times_us.push_back(pc::Machine::current().now_us());
}

class MachineTest : public ::testing::Test {
protected:
    MachineTest() { handler_log = {}; }
};

test::PcOptions no_peers()
{
    test::PcOptions options;
    options.com1 = test::Peer::nothing;
    return options;
}

// ------------------------------------------------------------ time and events

TEST_F(MachineTest, DelayAdvancesTimeExactlyAndRunsDueEventsInOrder)
{
    test::HeadlessPc pc(no_peers());
    pc::Machine& m = pc.machine();
    std::vector<std::pair<char, std::int64_t>> ran;
    const std::int64_t start = m.now_us();
    const auto event = [&](char name) { return [&ran, &m, name] { ran.emplace_back(name, m.now_us()); }; };
    m.scheduler.at(start + 3000, event('c'));
    m.scheduler.at(start + 1000, event('a'));
    m.scheduler.at(start + 3000, event('d'));  // same time as c: after it
    m.scheduler.at(start + 5000, event('e'));  // at the end of the delay: runs in it
    m.scheduler.at(start + 5001, event('f'));

    pc::delay_ms(5);
    EXPECT_EQ(m.now_us(), start + 5000);
    EXPECT_EQ(ran, (std::vector<std::pair<char, std::int64_t>>{
                       {'a', start + 1000}, {'c', start + 3000}, {'d', start + 3000}, {'e', start + 5000}}));

    pc::delay_ms(0);
    pc::delay_ms(-20);
    EXPECT_EQ(m.now_us(), start + 5000);
    EXPECT_EQ(ran.size(), 4u);

    pc::delay_ms(225);
    EXPECT_EQ(m.now_us(), start + 230'000);
    EXPECT_EQ(ran.back().first, 'f');
}

TEST_F(MachineTest, TheTimerRaisesTheUserTickAbout182TimesIn10Seconds)
{
    test::HeadlessPc pc(no_peers());
    pc::set_vector(pc::Machine::user_tick_vector, user_tick);
    pc::delay_ms(10'000);
    EXPECT_NEAR(handler_log.calls, 182, 1);
}

struct TimeOfDayCase {
    int hours, minutes, seconds;
    std::uint32_t ticks;  // seconds * 1193182 / 65536
};

const TimeOfDayCase time_of_day_cases[] = {
    {0, 0, 0, 0}, {0, 0, 1, 18}, {12, 0, 0, 786521}, {23, 59, 59, 1573024},
};

TEST_F(MachineTest, TheBiosTickCountIsTheLocalTimeOfDay)
{
    for (const TimeOfDayCase& c : time_of_day_cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.minutes << ":" << c.seconds);
        test::PcOptions options = no_peers();
        options.hours = c.hours;
        options.minutes = c.minutes;
        options.seconds = c.seconds;
        test::HeadlessPc pc(options);
        EXPECT_EQ(bios_tick_count(), c.ticks);
    }
}

TEST_F(MachineTest, TheBiosTickCountGoesUpByOneEachTick)
{
    test::HeadlessPc pc(no_peers());  // starts at 12:00:00
    pc::set_vector(pc::Machine::user_tick_vector, user_tick);
    pc::delay_ms(10'000);
    ASSERT_GT(handler_log.tick_counts.size(), 2u);
    EXPECT_EQ(handler_log.tick_counts.front(), 786522u);
    for (std::size_t i = 1; i < handler_log.tick_counts.size(); ++i)
        EXPECT_EQ(handler_log.tick_counts[i], handler_log.tick_counts[i - 1] + 1) << "tick " << i;
}

TEST_F(MachineTest, TheTimerKeepsItsExactScheduleAndTheTrueTimeAfterYearsOfUptime)
{
    constexpr std::int64_t year_us = 31'557'600'000'000;  // 365.25 days
    constexpr std::int64_t run_us = 2 * 3'600'000'000LL;
    // Tick n comes n * 65536 / 1193182 s after the host's start, rounded down
    // to the microsecond, worked out here in wider arithmetic.
    __extension__ using Wide = __int128;
    const auto tick_time_us = [](std::int64_t n) { return static_cast<std::int64_t>(Wide{n} * pc::timer_cycle_us / pc::timer_input_hz); };
    for (const std::int64_t uptime_us : {std::int64_t{0}, year_us, 10 * year_us}) {
        SCOPED_TRACE(testing::Message() << "uptime " << uptime_us / 1'000'000 << " s");
        handler_log = {};
        test::PcOptions options = no_peers();
        options.uptime_us = uptime_us;
        test::HeadlessPc pc(options);  // starts at 12:00:00
        pc::set_vector(pc::Machine::user_tick_vector, user_tick);
        pc::delay_ms(static_cast<int>(run_us / 1000));

        std::int64_t n = static_cast<std::int64_t>(Wide{uptime_us} * pc::timer_input_hz / pc::timer_cycle_us);
        while (tick_time_us(n) <= uptime_us) ++n;
        std::int64_t ticks = 0;
        while (tick_time_us(n + ticks) <= uptime_us + run_us) ++ticks;
        ASSERT_EQ(static_cast<std::int64_t>(handler_log.times_us.size()), ticks);
        for (std::int64_t i = 0; i < ticks; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            ASSERT_EQ(handler_log.times_us[at], tick_time_us(n + i)) << "tick " << i;
            // The count is the local time of day at the tick: noon and what has run since.
            const std::int64_t since_noon_us = handler_log.times_us[at] - uptime_us;
            ASSERT_EQ(handler_log.tick_counts[at], pc::timer_ticks_in_us(12 * 3'600'000'000LL + since_noon_us)) << "tick " << i;
        }
    }
}

TEST_F(MachineTest, TheBiosTickCountStartsAgainAtMidnightNeverReachingTheBiosDay)
{
    test::PcOptions options = no_peers();
    options.hours = 23;
    options.minutes = 59;
    options.seconds = 59;
    test::HeadlessPc pc(options);
    pc::set_vector(pc::Machine::user_tick_vector, user_tick);
    pc::delay_ms(2000);
    EXPECT_LE(bios_tick_count(), 19u);
    // Up to the day's last count, held there until midnight, then from 0 again.
    const std::vector<std::uint32_t>& counts = handler_log.tick_counts;
    const auto midnight = std::find(counts.begin(), counts.end(), 0u);
    ASSERT_NE(midnight, counts.end());
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), pc::bios_ticks_per_day - 1);
    EXPECT_TRUE(std::is_sorted(counts.begin(), midnight));
    EXPECT_TRUE(std::is_sorted(midnight, counts.end()));
}

// ------------------------------------------------------------ lazy ticks

// A user tick handler that draws a cell on every 18th tick, as the clock
// does, and keeps what each tick saw; one tick may also write a port.
struct TickSeen {
    std::int64_t now_us;
    std::uint32_t count;
    pc::ClockTime universal;
};
std::vector<TickSeen> ticks_seen;
std::size_t port_writing_tick = 0;
bool drawing_the_same = false;  // every drawing tick writes what is there already

void drawing_tick()
{
    ticks_seen.push_back({pc::Machine::current().now_us(), bios_tick_count(), pc::universal_time()});
    const std::size_t n = ticks_seen.size();
    if (n % 18 == 0) pc::poke_word(0xB800, 0, static_cast<std::uint16_t>(0x1F00 | ('0' + (drawing_the_same ? 0 : n / 18 % 10))));
    if (n == port_writing_tick) pc::port_out(0x80, 0);
}

class LazyTicks : public MachineTest {
protected:
    LazyTicks()
    {
        ticks_seen.clear();
        port_writing_tick = 0;
        drawing_the_same = false;
    }

    static test::PcOptions options(bool every_tick_on_time = false)
    {
        test::PcOptions o = no_peers();
        o.every_tick_on_time = every_tick_on_time;
        return o;
    }

    // The program waits `ms` for a key, with the drawing tick hooked.
    static void wait_for_a_key(test::HeadlessPc& pc, int ms)
    {
        pc::set_vector(pc::Machine::user_tick_vector, drawing_tick);
        pc.pause_ms(ms);
        pc.type("k");
        ASSERT_EQ(pc::read_key(), 'k');
    }

    // Tick i of ticks_seen is the timer's tick i + 1 (the host's uptime is 0).
    static std::int64_t due_us(std::size_t i) { return pc::timer_tick_us(static_cast<std::int64_t>(i) + 1); }
    static bool on_time(std::size_t i) { return ticks_seen[i].now_us == due_us(i); }

    // Whatever its time, each tick saw the BIOS count and the universal time
    // of its own moment.
    static void expect_each_tick_saw_its_own_moment(test::HeadlessPc& pc)
    {
        const std::int64_t wall_at_start_us = pc.clock().wall_time_us() - pc.machine().now_us();
        for (std::size_t i = 0; i < ticks_seen.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "tick " << i + 1);
            ASSERT_EQ(ticks_seen[i].count, pc::timer_ticks_in_us(12 * 3'600'000'000LL + due_us(i)));  // from noon
            const std::int64_t second = (wall_at_start_us + due_us(i)) / 1'000'000 % 86'400;
            ASSERT_EQ(ticks_seen[i].universal.hours * 3600 + ticks_seen[i].universal.minutes * 60 + ticks_seen[i].universal.seconds, second);
        }
    }
};

TEST_F(LazyTicks, AnIdleWaitWakesOnlyForThePredictedDrawingTicksAndEachTickSeesItsOwnMoment)
{
    test::HeadlessPc pc(options());
    std::vector<std::int64_t> pictures_us;
    pc.terminal().on_present = [&](const pc::ScreenImage&) { pictures_us.push_back(pc.machine().now_us()); };
    wait_for_a_key(pc, 60'000);
    ASSERT_EQ(ticks_seen.size(), static_cast<std::size_t>(pc::timer_ticks_in_us(60'000'000)));
    expect_each_tick_saw_its_own_moment(pc);

    std::size_t late = 0;
    for (std::size_t i = 0; i < ticks_seen.size(); ++i) {
        if ((i + 1) % 18 == 0) {
            EXPECT_TRUE(on_time(i)) << "drawing tick " << i + 1 << " ran " << ticks_seen[i].now_us - due_us(i) << " us late";
        }
        if (!on_time(i)) ++late;
    }
    EXPECT_GT(late, ticks_seen.size() * 8 / 10) << "the ticks between the drawing ones waited";
    // Every picture came at a drawing tick's moment, as with every tick on time.
    ASSERT_EQ(pictures_us.size(), 1 + ticks_seen.size() / 18);  // the first, then each drawing
    for (std::size_t k = 1; k < pictures_us.size(); ++k) EXPECT_EQ(pictures_us[k], due_us(18 * k - 1)) << "picture " << k;
}

TEST_F(LazyTicks, ARedrawThatChangesNoCellKeepsThePrediction)
{
    test::HeadlessPc pc(options());
    drawing_the_same = true;
    wait_for_a_key(pc, 20'000);
    std::size_t late = 0;
    for (std::size_t i = 0; i < ticks_seen.size(); ++i)
        if (!on_time(i)) ++late;
    EXPECT_GT(late, ticks_seen.size() * 8 / 10);
}

TEST_F(LazyTicks, EveryTickOnTimeWhenTheMachineIsSetSoOrANetworkClientIsThere)
{
    for (const bool client : {false, true}) {
        SCOPED_TRACE(client ? "a network client" : "every tick on time");
        ticks_seen.clear();
        test::PcOptions o = options(!client);
        o.rig_bridge = client;
        test::HeadlessPc pc(o);
        // A tick handler may answer a client (the rig-control bridge gives up
        // a change from the tick): while one is there, no tick waits.
        std::optional<test::NetClient> connection;
        if (client) connection.emplace(pc.bridge_port());
        wait_for_a_key(pc, 20'000);
        for (std::size_t i = 0; i < ticks_seen.size(); ++i) ASSERT_TRUE(on_time(i)) << "tick " << i + 1;
        expect_each_tick_saw_its_own_moment(pc);
    }
}

TEST_F(LazyTicks, ATickThatDoesAnythingElseBringsTheTicksBackOnTimeUntilThePeriodIsSeenAgain)
{
    test::HeadlessPc pc(options());
    port_writing_tick = 100;
    wait_for_a_key(pc, 20'000);
    // Tick 100 ran in the batch that the predicted tick 108 woke; from there
    // on all are on time, learning afresh: the drawing ticks 108 and 126
    // give one interval, 144 the second.
    for (std::size_t i = 107; i < 144; ++i) EXPECT_TRUE(on_time(i)) << "tick " << i + 1;
    EXPECT_FALSE(on_time(144)) << "lazy again after";
    expect_each_tick_saw_its_own_moment(pc);
}

TEST_F(LazyTicks, AProgramThatActsOnATickGetsItsTicksOnTime)
{
    test::HeadlessPc pc(options());
    pc::set_vector(pc::Machine::user_tick_vector, drawing_tick);
    pc.pause_ms(20'000);
    pc.type("k");
    // It polls the BIOS count and writes when the count has come far enough.
    const std::uint32_t start = bios_tick_count();
    std::optional<std::size_t> acted_after;
    while (!pc::key_pressed()) {
        if (!acted_after && bios_tick_count() >= start + 100) {
            pc::write("!");
            acted_after = ticks_seen.size();
        }
    }
    ASSERT_TRUE(acted_after);
    for (std::size_t i = *acted_after; i < *acted_after + 36; ++i) EXPECT_TRUE(on_time(i)) << "tick " << i + 1;
}

TEST_F(LazyTicks, ABatchOfTicksOwesAPollingProgramOnePassAsALoneTickDoes)
{
    test::HeadlessPc pc(options());
    pc::set_vector(pc::Machine::user_tick_vector, drawing_tick);
    pc.pause_ms(20'000);
    pc.type("k");
    // A terminal polling its ring and the keyboard: it comes back for each
    // wake-up (each tick while the period is learnt, then each drawing
    // tick's batch), not for each of the ticks that ran in a batch.
    std::size_t passes = 0;
    while (!pc::key_pressed()) ++passes;
    EXPECT_GE(passes, ticks_seen.size() / 18);
    EXPECT_LT(passes, ticks_seen.size() / 4) << "in " << ticks_seen.size() << " ticks";
}

TEST_F(LazyTicks, AWaitWithInterruptsOffAcrossThePredictedDrawingTickEndsOnTime)
{
    test::HeadlessPc pc(options());
    wait_for_a_key(pc, 20'000);  // the drawing period learnt
    const std::size_t seen_before = ticks_seen.size();
    pc::disable_interrupts();
    const std::int64_t started_us = pc.machine().now_us();
    pc::delay_ms(2500);  // across two drawing ticks
    EXPECT_EQ(pc.machine().now_us(), started_us + 2'500'000);
    EXPECT_EQ(ticks_seen.size(), seen_before) << "a tick ran with interrupts off";
    pc::enable_interrupts();
    EXPECT_EQ(ticks_seen.size(), seen_before + 1) << "the tick held back runs as they are on again";
    pc::delay_ms(2000);
    EXPECT_GE(ticks_seen.size(), seen_before + 1 + 36);
}

TEST_F(LazyTicks, TicksThatMustRunAllocateNothing)
{
    test::PcOptions o = options(true);
    o.terminal = false;
    test::HeadlessPc pc(o);
    pc::set_vector(pc::Machine::user_tick_vector, drawing_tick);
    ticks_seen.reserve(2000);
    pc::delay_ms(1000);
    const std::uint64_t before = test::allocations_so_far();
    pc::delay_ms(60'000);
    EXPECT_EQ(test::allocations_so_far() - before, 0u) << "in " << ticks_seen.size() << " ticks";
}

// ------------------------------------------------------------ interrupts

TEST_F(MachineTest, AHandlerRunsWithInterruptsDisabledAndTheyAreEnabledAfter)
{
    test::HeadlessPc pc(no_peers());
    pc::set_vector(pc::Machine::user_tick_vector, user_tick);
    pc::delay_ms(200);
    ASSERT_GT(handler_log.calls, 0);
    for (bool enabled : handler_log.interrupts_enabled) EXPECT_FALSE(enabled);
    EXPECT_TRUE(pc.machine().interrupts_enabled());
}

TEST_F(MachineTest, DisabledInterruptsHoldThePendingTickUntilEnabled)
{
    test::HeadlessPc pc(no_peers());
    pc::set_vector(pc::Machine::user_tick_vector, user_tick);
    pc::disable_interrupts();
    pc::delay_ms(500);
    EXPECT_EQ(handler_log.calls, 0);

    const std::int64_t held_at = pc.machine().now_us();
    pc::enable_interrupts();
    // The controller latches one request per line: the held ticks are one.
    EXPECT_EQ(handler_log.calls, 1);
    EXPECT_EQ(pc.machine().now_us(), held_at);

    pc::delay_ms(1000);
    EXPECT_NEAR(handler_log.calls, 1 + 18, 1);
}

// ------------------------------------------------------------ keys

TEST_F(MachineTest, AKeyTestOnAnIdleProgramSleepsUntilTheNextEvent)
{
    test::HeadlessPc pc(no_peers());
    pc.machine().on_input_wait = nullptr;  // nobody types: the program only polls
    pc::set_vector(pc::Machine::user_tick_vector, user_tick);
    const std::int64_t start = pc.machine().now_us();
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(pc::key_pressed()) << "call " << i;
    // Every failed test after the first waited for the next timer tick.
    EXPECT_NEAR(handler_log.calls, 999, 1);
    EXPECT_GE(pc.machine().now_us() - start, 998 * tick_us);
}

TEST_F(MachineTest, AKeyTestIsTrueAsSoonAsAKeyIsThere)
{
    test::HeadlessPc pc(no_peers());
    pc.machine().on_input_wait = nullptr;
    const std::int64_t typed_at = pc.machine().now_us() + 1'234'567;
    pc.machine().scheduler.at(typed_at, [&pc] { pc.machine().keyboard.type({'k', 0x25}); });

    bool pressed = false;
    for (int i = 0; i < 1000 && !pressed; ++i) pressed = pc::key_pressed();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pc.machine().now_us(), typed_at);
    EXPECT_TRUE(pc::key_pressed()) << "testing does not take the key";
    EXPECT_EQ(pc::read_key(), 'k');
}

// A serial device of the host: a byte written into the pipe reaches the
// controller when the machine polls the descriptor.
class PipeDevice final : public pc::SerialBackend {
public:
    PipeDevice()
    {
        if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
    }
    ~PipeDevice() override
    {
        for (int fd : pipe_)
            if (fd >= 0) ::close(fd);
    }

    void transmit(std::uint8_t) override {}
    void set_line(const pc::LineSettings&) override {}
    void set_modem_control(bool, bool) override {}
    int poll_fd() const override { return pipe_[0]; }
    void on_readable() override
    {
        std::uint8_t byte = 0;
        while (::read(pipe_[0], &byte, 1) == 1) received(byte);
    }

    bool send(std::uint8_t byte) { return ::write(pipe_[1], &byte, 1) == 1; }

private:
    int pipe_[2];
};

void com1_received()
{
    ++handler_log.calls;
    pc::port_in(pc::Machine::com1_base);
    pc::port_out(pc::Pic8259::command_port, pc::Pic8259::end_of_interrupt);
}

TEST_F(MachineTest, AnIdleKeyTestComesBackForInterruptsAndKeepsGoingWhileTheProgramHasWork)
{
    auto device = std::make_unique<PipeDevice>();
    PipeDevice& line = *device;
    pc::MachineSetup setup;
    setup.serial[0] = std::move(device);
    pc::Machine m(std::move(setup));
    m.vectors.set(0x0C, com1_received);
    m.ports.out(pc::Machine::com1_base + 4, pc::Uart8250::mcr_out2);
    m.ports.out(pc::Machine::com1_base + 1, pc::Uart8250::ier_received_data);
    m.ports.out(0x21, static_cast<std::uint8_t>(m.ports.in(0x21) & ~0x10));
    bool sent = false;
    m.on_input_wait = [&] {
        if (!sent) sent = line.send('x') && line.send('y') && line.send('z');  // while the program sleeps
    };

    ASSERT_FALSE(m.key_pressed());
    ASSERT_FALSE(m.key_pressed());
    EXPECT_EQ(handler_log.calls, 3);
    EXPECT_EQ(m.now_us(), 0) << "slept on after the interrupts";

    // A pass for each interrupt: the one that woke it, then two more.
    ASSERT_FALSE(m.key_pressed());
    ASSERT_FALSE(m.key_pressed());
    EXPECT_EQ(m.now_us(), 0) << "slept with characters still to look at";

    m.console.write_char('x');  // the program shows something: it is at work
    ASSERT_FALSE(m.key_pressed());
    EXPECT_EQ(m.now_us(), 0) << "slept although the program was at work";

    ASSERT_FALSE(m.key_pressed());  // nothing happened since: idle again
    EXPECT_EQ(m.now_us(), tick_us);
}

// What three key tests (`test`: pc::key_pressed or pc::key_typed) answer,
// each after 600 ms of other work and `bytes_before` bytes sent on COM1 (in
// `first`: only before the first); `hidden` with the terminal too small from
// the start.  A key test and a key read come before them, as a menu's
// before a scan or a datafile load.
std::vector<bool> key_tests(bool hidden, int bytes_before, bool first = false, bool (*test)() = pc::key_pressed)
{
    test::HeadlessPc pc(no_peers());
    pc.machine().on_input_wait = nullptr;
    pc.terminal().resize(80, hidden ? 24 : 25);
    pc::key_pressed();
    pc.machine().keyboard.type({'k', 0x25});
    pc::read_key();
    std::vector<bool> found;
    for (int n = 0; n < 3; ++n) {
        for (int b = 0; b < (first && n > 0 ? 0 : bytes_before); ++b) pc::port_out(pc::Machine::com1_base, 0x55);
        pc::delay_ms(600);
        found.push_back(test());
    }
    return found;
}

TEST_F(MachineTest, WhileTheScreenIsHiddenAProgramThatSentSinceItsKeyFindsAKey)
{
    const std::vector<bool> found = {true, true, true}, none = {false, false, false};
    // A scan, which a key stops, from its first step on, also past steps
    // that send nothing.
    EXPECT_EQ(key_tests(true, 5), found);
    EXPECT_EQ(key_tests(true, 5, true), found);
    EXPECT_EQ(key_tests(false, 5), none);
    // Only testing: a terminal that waits for characters.
    EXPECT_EQ(key_tests(true, 0), none);
    // A wait for the operator's own key after work (the end of a datafile
    // load, the bridge's changes at the menu) is told of real keys only.
    EXPECT_EQ(key_tests(true, 5, false, pc::key_typed), none);
}

TEST_F(MachineTest, TheKeyAScanFindsWhileTheScreenIsHiddenIsNotThereToRead)
{
    test::HeadlessPc pc(no_peers());
    pc::Machine& m = pc.machine();
    m.on_input_wait = nullptr;
    m.scheduler.at(5'000'000, [&pc] { pc.terminal().resize(60, 20); });
    m.scheduler.at(60'000'000, [&pc] { pc.terminal().resize(80, 25); });
    m.scheduler.at(61'000'000, [&m] { m.keyboard.type({'k', 0x25}); });
    do {
        pc::port_out(pc::Machine::com1_base, 0x55);
        pc::delay_ms(600);
    } while (!pc::key_pressed());
    EXPECT_GE(m.now_us(), 5'000'000);
    EXPECT_LT(m.now_us(), 5'600'000);  // at the first test after the screen was hidden
    EXPECT_FALSE(m.keyboard.key_waiting());
    EXPECT_EQ(pc::read_key(), 'k');  // the one typed
    EXPECT_EQ(m.now_us(), 61'000'000);
}

TEST_F(MachineTest, ReadKeyGivesAFunctionKeyAsZeroThenItsScanCode)
{
    test::HeadlessPc pc(no_peers());
    pc.type("a");
    pc.press_function_key(1);
    pc.press({0, 0x48});  // Up
    pc.press_enter();
    std::vector<std::uint8_t> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(pc::read_key());
    EXPECT_EQ(keys, (std::vector<std::uint8_t>{'a', 0, 0x3B, 0, 0x48, 13}));
}

struct ReadLineCase {
    const char* name;
    std::vector<pc::KeyPair> keys;  // Enter follows
    std::size_t max_length;
    const char* line;
    const char* echo;  // row 1, columns 1-6
};

constexpr pc::KeyPair backspace{8, 0x0E}, ctrl_backspace{0x7F, 0x0E}, f1{0, 0x3B}, up{0, 0x48}, escape{27, 0x01}, tab{9, 0x0F};
constexpr pc::KeyPair key(char c) { return {static_cast<std::uint8_t>(c), 0}; }

const ReadLineCase read_line_cases[] = {
    {"plain text", {key('1'), key('4'), key('.'), key('2')}, 10, "14.2", "14.2  "},
    {"backspace takes the last one back", {key('a'), key('b'), key('x'), backspace, key('c')}, 10, "abc", "abc   "},
    {"ctrl-backspace (ctrl-h) as well", {key('a'), key('b'), key('x'), ctrl_backspace, key('c')}, 10, "abc", "abc   "},
    {"backspace on an empty line does nothing", {key('a'), backspace, backspace, key('b')}, 10, "b", "b     "},
    {"keys beyond the maximum are not taken", {key('a'), key('b'), key('c'), key('d'), key('e')}, 3, "abc", "abc   "},
    {"room again after a backspace", {key('a'), key('b'), key('c'), backspace, key('d')}, 2, "ad", "ad    "},
    {"function and cursor keys are ignored", {key('a'), f1, up, key('b')}, 10, "ab", "ab    "},
    {"control keys are ignored", {escape, key('a'), tab, key('b')}, 10, "ab", "ab    "},
    {"an empty line", {}, 10, "", "      "},
};

TEST_F(MachineTest, ReadLineEchoesAndEditsUntilEnter)
{
    for (const ReadLineCase& c : read_line_cases) {
        SCOPED_TRACE(c.name);
        test::HeadlessPc pc(no_peers());
        pc::clear_window();
        for (const pc::KeyPair& k : c.keys) pc.press(k);
        pc.press_enter();
        pc.type("z");  // the next key stays for whoever reads next

        char line[16] = {};
        const std::size_t length = pc::read_line(line, c.max_length);
        EXPECT_EQ(std::string(line, length), c.line);
        EXPECT_EQ(pc.text(1, 1, 6), c.echo);
        EXPECT_EQ(pc::where_x(), 1) << "Enter moves to the next line";
        EXPECT_EQ(pc::where_y(), 2);
        EXPECT_EQ(pc::read_key(), 'z');
    }
}

// The program's own wait runs before each key of a line, the scan code of
// a function key apart (it is there already), and may draw meanwhile: the
// echo goes on where the line left it.
TEST_F(MachineTest, ReadLineRunsTheProgramsWaitBeforeEachKey)
{
    test::HeadlessPc pc(no_peers());
    pc::clear_window();
    for (const pc::KeyPair& k : {key('a'), f1, key('b')}) pc.press(k);
    pc.press_enter();
    static int waits = 0;
    waits = 0;
    char line[16] = {};
    const std::size_t length = pc::read_line(line, sizeof line, [] {
        ++waits;
        const pc::ConsoleState kept = pc::console_state();
        pc::window(1, 10, 80, 12);
        pc::text_color(14);
        pc::write("drawn elsewhere");
        pc::set_console_state(kept);
    });
    EXPECT_EQ(std::string(line, length), "ab");
    EXPECT_EQ(waits, 4);  // a, the function key, b, Enter
    EXPECT_EQ(pc.text(1, 1, 3), "ab ");
    EXPECT_EQ(pc.text(1, 10, 15), "drawn elsewhere");
    EXPECT_EQ(pc.attribute(1, 1), 0x07);
}

TEST_F(MachineTest, TheConsoleStateIsItsWindowCursorAndColoursGivenBackWhole)
{
    test::HeadlessPc pc(no_peers());
    pc::window(3, 6, 78, 17);
    pc::go_to_xy(5, 2);
    pc::text_color(20);  // blinking red
    pc::text_background(1);
    const pc::ConsoleState kept = pc::console_state();
    EXPECT_EQ((std::vector<int>{kept.left, kept.top, kept.right, kept.bottom, kept.x, kept.y}),
              (std::vector<int>{3, 6, 78, 17, 5, 2}));
    pc::window(1, 1, 20, 5);
    pc::text_color(7);
    pc::text_background(0);
    pc::set_console_state(kept);
    pc::write("x");
    EXPECT_EQ(pc.character(7, 7), 'x');
    EXPECT_EQ(pc.attribute(7, 7), 0x94);
    EXPECT_EQ(pc::window_left(), 3);
    EXPECT_EQ(pc::window_top(), 6);
}

// ------------------------------------------------------------ memory

struct VideoCase {
    bool monochrome;
    std::uint16_t segment, other_segment;
    std::uint8_t video_mode;
};

const VideoCase video_cases[] = {
    {false, 0xB800, 0xB000, 3},
    {true, 0xB000, 0xB800, 7},
};

TEST_F(MachineTest, VideoMemoryAnswersOnlyAtTheAdaptersSegment)
{
    for (const VideoCase& c : video_cases) {
        SCOPED_TRACE(c.monochrome ? "monochrome" : "colour");
        test::PcOptions options = no_peers();
        options.monochrome = c.monochrome;
        test::HeadlessPc pc(options);

        EXPECT_EQ(pc::peek_byte(pc::bios_data_segment, pc::video_mode_offset), c.video_mode);

        pc::poke_word(c.segment, 2 * (80 * 24 + 79), 0x1FDB);  // the last cell
        EXPECT_EQ(pc.character(80, 25), 0xDB);
        EXPECT_EQ(pc.attribute(80, 25), 0x1F);
        EXPECT_EQ(pc::peek_byte(c.segment, 2 * (80 * 24 + 79)), 0xDB);
        EXPECT_EQ(pc::peek_byte(c.segment, 2 * (80 * 24 + 79) + 1), 0x1F);

        const auto before = pc.machine().video.cells();
        pc::poke_word(c.other_segment, 0, 0x4E41);
        pc::poke_word(c.other_segment, 2 * (80 * 24 + 79), 0x0720);
        pc::poke_word(c.segment, 4000, 0x0720);  // past the last cell
        EXPECT_EQ(pc.machine().video.cells(), before);
    }
}

// ------------------------------------------------------------ the screen

// Counts the pictures it is given; its size changes when a test says so.
struct CountingTerminal final : pc::Terminal {
    int pictures = 0;
    bool resized = false;
    void present(const pc::ScreenImage&) override
    {
        ++pictures;
        resized = false;
    }
    bool size_changed() const override { return resized; }
    int input_fd() const override { return -1; }
    pc::TerminalInput read_input() override { return {}; }
    void bell() override {}
    void restore() override {}
};

TEST_F(MachineTest, TheTerminalGetsAPictureOnlyForAChangeOnScreenOrOfItsSize)
{
    auto owned = std::make_unique<CountingTerminal>();
    CountingTerminal& terminal = *owned;
    pc::MachineSetup setup;
    setup.terminal = std::move(owned);
    pc::Machine machine(std::move(setup));
    pc::delay_ms(100);
    EXPECT_EQ(terminal.pictures, 1) << "the first";
    pc::delay_ms(2000);
    EXPECT_EQ(terminal.pictures, 1) << "37 timer ticks and nothing drawn";
    pc::write("x");
    pc::delay_ms(100);
    EXPECT_EQ(terminal.pictures, 2) << "a cell";
    pc::go_to_xy(5, 5);
    pc::delay_ms(100);
    EXPECT_EQ(terminal.pictures, 3) << "the cursor";
    terminal.resized = true;
    pc::delay_ms(100);
    EXPECT_EQ(terminal.pictures, 4) << "a new size";
}

// ------------------------------------------------------------ ending

TEST_F(MachineTest, HaltThrowsTheExitCode)
{
    test::HeadlessPc pc(no_peers());
    try {
        pc::halt(3);
        FAIL() << "halt returned";
    } catch (const pc::Halt& halt) {
        EXPECT_EQ(halt.exit_code, 3);
        EXPECT_EQ(halt.signal, 0);
    }
}

std::string exit_order;
void exit_a() { exit_order += 'a'; }
void exit_b() { exit_order += 'b'; }
void exit_c() { exit_order += 'c'; }
void exit_registering_c()
{
    exit_order += 'r';
    pc::add_exit_procedure(exit_c);
}

TEST_F(MachineTest, ExitProceduresRunOnceLastRegisteredFirst)
{
    test::HeadlessPc pc(no_peers());
    exit_order.clear();
    pc::add_exit_procedure(exit_a);
    pc::add_exit_procedure(exit_b);
    pc::add_exit_procedure(exit_a);  // a second registration: still once
    pc.machine().exit_procedures.run_all();
    EXPECT_EQ(exit_order, "ba");

    pc.machine().exit_procedures.run_all();
    EXPECT_EQ(exit_order, "ba") << "a second run runs nothing more";
}

TEST_F(MachineTest, AnExitProcedureRegisteredWhileTheyRunRunsToo)
{
    test::HeadlessPc pc(no_peers());
    exit_order.clear();
    pc::add_exit_procedure(exit_a);
    pc::add_exit_procedure(exit_registering_c);
    pc.machine().exit_procedures.run_all();
    EXPECT_EQ(exit_order, "rca");
}

void exit_cut_short()
{
    exit_order += 'x';
    throw pc::Halt{130, SIGINT};  // a second signal while it waited
}

TEST_F(MachineTest, AnExitProcedureCutShortKeepsNoOtherFromRunning)
{
    test::HeadlessPc pc(no_peers());
    exit_order.clear();
    pc::add_exit_procedure(exit_a);
    pc::add_exit_procedure(exit_cut_short);
    pc::add_exit_procedure(exit_b);
    try {
        pc.machine().exit_procedures.run_all();
        ADD_FAILURE() << "the procedure's end did not come out";
    } catch (const pc::Halt& halt) {
        EXPECT_EQ(halt.signal, SIGINT);
    }
    EXPECT_EQ(exit_order, "bxa");
}

// A terminal whose input is a pipe: a byte written to it makes the machine
// read the terminal, which reports `input`.  It counts its bells.
class PipeTerminal final : public pc::Terminal {
public:
    explicit PipeTerminal(pc::TerminalInput input) : input_(std::move(input))
    {
        if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
    }
    ~PipeTerminal() override
    {
        for (int fd : pipe_)
            if (fd >= 0) ::close(fd);
    }

    void present(const pc::ScreenImage&) override {}
    int input_fd() const override { return pipe_[0]; }
    pc::TerminalInput read_input() override
    {
        char byte = 0;
        while (::read(pipe_[0], &byte, 1) == 1) {
        }
        return input_;
    }
    void bell() override { ++bells; }
    void restore() override {}

    bool stir() { return ::write(pipe_[1], "!", 1) == 1; }
    int bells = 0;

private:
    pc::TerminalInput input_;
    int pipe_[2];
};

// A machine on a PipeTerminal whose input is waiting to be read.
struct MachineWithInput {
    explicit MachineWithInput(pc::TerminalInput input, pc::SoundMode sound = pc::SoundMode::bell)
    {
        auto pipe_terminal = std::make_unique<PipeTerminal>(std::move(input));
        terminal = pipe_terminal.get();
        pc::MachineSetup setup;
        setup.terminal = std::move(pipe_terminal);
        setup.sound = sound;
        machine = std::make_unique<pc::Machine>(std::move(setup));
        stirred = terminal->stir();
    }
    PipeTerminal* terminal = nullptr;
    std::unique_ptr<pc::Machine> machine;
    bool stirred = false;
};

struct TerminalEndCase {
    const char* name;
    pc::TerminalInput input;
    int exit_code, signal;
};

const TerminalEndCase terminal_end_cases[] = {
    {"the operator's break", {{}, true, false}, 130, SIGINT},
    {"the terminal hung up", {{}, false, true}, 129, SIGHUP},
    {"keys, then the break", {{{'a', 0x1E}, pc::ctrl_c_key}, true, false}, 130, SIGINT},
    {"the break while the keys were refused", {{}, true, false, true}, 130, SIGINT},
};

TEST_F(MachineTest, TheTerminalsBreakOrHangUpEndsThePump)
{
    for (const TerminalEndCase& c : terminal_end_cases) {
        SCOPED_TRACE(c.name);
        MachineWithInput run(c.input);
        ASSERT_TRUE(run.stirred);
        pc::Machine& machine = *run.machine;

        std::optional<pc::Halt> end;
        try {
            machine.delay_ms(1000);
        } catch (const pc::Halt& halt) {
            end = halt;
        }
        ASSERT_TRUE(end.has_value()) << "the delay ran to its end";
        EXPECT_EQ(end->exit_code, c.exit_code);
        EXPECT_EQ(end->signal, c.signal);
        EXPECT_LT(machine.now_us(), 1'000'000) << "ended at once, not after the delay";
    }
}

// A window closed sends SIGHUP and ends the terminal's input: one request,
// not a second one that would cut the program's way out short.  Another
// request after it still ends at once.
TEST_F(MachineTest, AHangUpIsOneRequestHoweverItComes)
{
    auto pipe_terminal = std::make_unique<PipeTerminal>(pc::TerminalInput{{}, false, true});
    PipeTerminal& terminal = *pipe_terminal;
    pc::MachineSetup setup;
    setup.terminal = std::move(pipe_terminal);
    setup.handle_termination_signals = true;
    pc::Machine machine(std::move(setup));
    const auto ends = [&machine] {
        try {
            machine.delay_ms(1000);
        } catch (const pc::Halt& halt) {
            return halt.signal;
        }
        return 0;
    };
    std::raise(SIGHUP);
    ASSERT_TRUE(terminal.stir());
    EXPECT_EQ(ends(), SIGHUP);
    ASSERT_TRUE(terminal.stir());
    EXPECT_EQ(ends(), 0) << "the end of the terminal's input is the same hang-up";
    std::raise(SIGHUP);
    EXPECT_EQ(ends(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(ends(), SIGTERM);
    pc::termination_signals::restore_default_actions();
}

TEST_F(MachineTest, KeysFromTheTerminalComeAtAKeyboardsPaceSoAReaderTakesAWholePaste)
{
    pc::TerminalInput input;
    input.keys = {{'q', 0x10}, {0, 0x3B}};
    for (int i = 0; i < 100; ++i) input.keys.push_back({static_cast<std::uint8_t>('a' + i % 26), 0});
    MachineWithInput run(input);
    ASSERT_TRUE(run.stirred);
    pc::Machine& machine = *run.machine;
    const std::int64_t start_us = machine.now_us();
    EXPECT_EQ(machine.read_key(), 'q');
    EXPECT_EQ(machine.read_key(), 0);
    EXPECT_EQ(machine.read_key(), 0x3B);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(machine.read_key(), 'a' + i % 26) << "key " << i;
    EXPECT_FALSE(machine.keyboard.key_waiting());
    EXPECT_GE(machine.now_us() - start_us, 101 * 33'333);
}

TEST_F(MachineTest, KeysTypedAheadOfABusyProgramFillTheBufferAndTheRestAreRefused)
{
    pc::TerminalInput input;
    for (int i = 0; i < 20; ++i) input.keys.push_back({'+', 0x0D});
    input.keys.push_back({0, 0x44});  // F10
    MachineWithInput run(input);
    ASSERT_TRUE(run.stirred);
    pc::Machine& machine = *run.machine;
    machine.delay_ms(4000);  // busy: a CAT operation
    int waiting = 0;
    while (machine.keyboard.key_waiting()) {
        machine.keyboard.take();
        ++waiting;
    }
    EXPECT_EQ(waiting, 15);
}

TEST_F(MachineTest, KeysTheTerminalRefusedRingTheBellAndNeverReachTheProgram)
{
    pc::TerminalInput input;
    input.keys_refused = true;  // typed while the terminal was too small to show the screen
    for (const pc::SoundMode sound : {pc::SoundMode::bell, pc::SoundMode::off}) {
        MachineWithInput run(input, sound);
        ASSERT_TRUE(run.stirred);
        run.machine->delay_ms(100);
        EXPECT_FALSE(run.machine->keyboard.key_waiting());
        EXPECT_EQ(run.terminal->bells, sound == pc::SoundMode::bell ? 1 : 0);
    }
}

TEST_F(MachineTest, WithTheBreakTurnedOffCtrlCIsAKeyInItsPlaceAndTheProgramGoesOn)
{
    pc::TerminalInput input;
    input.keys = {{'a', 0x1E}, pc::ctrl_c_key, {'D', 0x20}};
    input.break_requested = true;
    MachineWithInput run(input);
    ASSERT_TRUE(run.stirred);
    pc::Machine& machine = *run.machine;
    machine.set_break_ends_program(false);
    EXPECT_EQ(machine.read_key(), 'a');
    EXPECT_EQ(machine.read_key(), 0x03);
    EXPECT_EQ(machine.read_key(), 'D');
    machine.delay_ms(100);  // no break pending

    // Typed while the terminal was too small: refused, and no break either.
    pc::TerminalInput refused;
    refused.break_requested = true;
    refused.keys_refused = true;
    MachineWithInput small(refused);
    ASSERT_TRUE(small.stirred);
    small.machine->set_break_ends_program(false);
    small.machine->delay_ms(100);
    EXPECT_FALSE(small.machine->keyboard.key_waiting());
    EXPECT_EQ(small.terminal->bells, 1);
}

}  // namespace
