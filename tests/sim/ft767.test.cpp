// The simulated FT-767GX: its link behaviour on a virtual clock, its commands
// as seen in the status record, its faults, its state file, and one run of
// the ft767sim program on a pseudo-terminal.
#include "sim/ft767.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sim/ft767_panel.h"
#include "sim/ft767_state_file.h"
#include "tests/support/simulator_program.h"

namespace {

using sim::CommandBlock;
using sim::TimedByte;

constexpr CommandBlock cat_on{0x00, 0x00, 0x00, 0x00, 0x00};
constexpr CommandBlock cat_off{0x00, 0x00, 0x00, 0x01, 0x00};
constexpr CommandBlock check{0x00, 0x00, 0x00, 0x00, 0x01};
constexpr CommandBlock up_10hz{0x00, 0x00, 0x00, 0x00, 0x02};
constexpr CommandBlock down_10hz{0x00, 0x00, 0x00, 0x00, 0x03};

// The pace at which the control program sends its bytes.
constexpr std::int64_t byte_gap_us = 20'000;

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char pair[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", b);
        text += pair;
    }
    return text;
}
std::string hex(const CommandBlock& block) { return hex(std::vector<std::uint8_t>(block.begin(), block.end())); }

std::vector<std::uint8_t> values(const std::vector<TimedByte>& bytes)
{
    std::vector<std::uint8_t> v;
    for (const TimedByte& b : bytes) v.push_back(b.value);
    return v;
}

// The n-byte answer the record calls for: positions 86, 85, ..., 87 - n.
std::vector<std::uint8_t> record_tail(const sim::StatusBlock& record, std::size_t n)
{
    return {record.rbegin(), record.rbegin() + static_cast<std::ptrdiff_t>(n)};
}

// Record positions FIRST..FIRST+COUNT-1.
std::vector<std::uint8_t> at(const sim::StatusBlock& record, std::size_t first, std::size_t count)
{
    return {record.begin() + static_cast<std::ptrdiff_t>(first - 1),
            record.begin() + static_cast<std::ptrdiff_t>(first - 1 + count)};
}

// A radio on a virtual clock, driven the way the control program drives it.
class Ft767Test : public ::testing::Test {
protected:
    // Sends a block, one byte every GAP_US; returns what the radio sends back.
    std::vector<TimedByte> send(const CommandBlock& block, std::int64_t gap_us = byte_gap_us)
    {
        std::vector<TimedByte> sent;
        for (const std::uint8_t byte : block) {
            now_us += gap_us;
            last_byte_us = now_us;
            for (const TimedByte& b : radio.hear(byte, now_us)) sent.push_back(b);
        }
        return sent;
    }

    // Command, then acknowledge after a correct echo; returns the answer and
    // moves the clock past it.
    std::vector<std::uint8_t> transact(const CommandBlock& command)
    {
        const std::vector<TimedByte> echo = send(command);
        EXPECT_EQ(values(echo), std::vector<std::uint8_t>(command.begin(), command.end())) << hex(command);
        const std::vector<TimedByte> answer = send(sim::acknowledge);
        now_us += 500'000;
        return values(answer);
    }

    sim::Ft767 radio;
    std::int64_t now_us = 1'000'000;
    std::int64_t last_byte_us = 0;
};

TEST_F(Ft767Test, EchoesABlockAfterItsLastByteAtTheWireRate)
{
    std::vector<TimedByte> echo;
    for (std::size_t i = 0; i < 4; ++i) {
        now_us += byte_gap_us;
        EXPECT_TRUE(radio.hear(up_10hz[i], now_us).empty()) << "byte " << i;
    }
    now_us += byte_gap_us;
    echo = radio.hear(up_10hz[4], now_us);

    ASSERT_EQ(values(echo), std::vector<std::uint8_t>(up_10hz.begin(), up_10hz.end()));
    for (std::size_t i = 0; i < echo.size(); ++i) {
        EXPECT_EQ(echo[i].start_us, now_us + sim::turnaround_us + static_cast<std::int64_t>(i) * sim::byte_time_us);
    }
    EXPECT_EQ(sim::byte_time_us, 2291);
}

TEST_F(Ft767Test, CarriesACommandOutOnlyOnTheAcknowledgeAndAnswersTheRecordTail)
{
    transact(cat_on);
    const std::uint32_t before = radio.state().vfo_a.freq_10hz;

    send(up_10hz);
    EXPECT_EQ(radio.state().vfo_a.freq_10hz, before) << "the echo alone must not carry the command out";

    const std::vector<TimedByte> answer = send(sim::acknowledge);
    EXPECT_EQ(radio.state().vfo_a.freq_10hz, before + 1);
    ASSERT_EQ(answer.size(), 5u) << "the acknowledge is never echoed";
    EXPECT_EQ(values(answer), record_tail(radio.status_block(), 5));
    EXPECT_EQ(answer.front().start_us, last_byte_us + sim::turnaround_us);
    EXPECT_EQ(answer.back().start_us, answer.front().start_us + 4 * sim::byte_time_us);

    const std::vector<std::uint8_t> full = transact(check);
    ASSERT_EQ(full.size(), 86u);
    EXPECT_EQ(full.back(), radio.status_block()[0]) << "a full answer ends with the flag byte";
}

TEST_F(Ft767Test, AnswerWaitsForTheEchoStillOnTheWire)
{
    const std::vector<TimedByte> echo = send(check, 0);
    const std::vector<TimedByte> answer = send(sim::acknowledge, 0);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.front().start_us, echo.back().start_us + sim::byte_time_us);
}

struct ReplyCase {
    CommandBlock command;
    std::size_t reply_len;
};

TEST_F(Ft767Test, AnswersEachCommandWithItsReplyLength)
{
    const ReplyCase cases[] = {
        {cat_on, 86},
        {cat_off, 86},
        {check, 86},
        {up_10hz, 5},
        {down_10hz, 5},
        {{0x00, 0x00, 0x34, 0x12, 0x04}, 5},  // programmed step up
        {{0x00, 0x00, 0x34, 0x12, 0x05}, 5},  // programmed step down
        {{0x00, 0x00, 0x00, 0x00, 0x06}, 5},  // band up
        {{0x00, 0x00, 0x00, 0x00, 0x07}, 5},  // band down
        {{0x75, 0x30, 0x50, 0x14, 0x08}, 5},  // set frequency
        {{0x00, 0x00, 0x00, 0x02, 0x09}, 5},  // select memory
        {{0x00, 0x00, 0x00, 0x07, 0x0A}, 8},  // memory channel 7
        {{0x00, 0x00, 0x00, 0x14, 0x0A}, 8},  // mode FM
        {{0x00, 0x00, 0x00, 0x20, 0x0A}, 26}, // ham bands
        {{0x00, 0x00, 0x00, 0x21, 0x0A}, 26}, // general coverage
        {{0x00, 0x00, 0x00, 0x30, 0x0A}, 26}, // split toggle
        {{0x00, 0x00, 0x00, 0x40, 0x0A}, 26}, // clarifier toggle
        {{0x00, 0x00, 0x00, 0x50, 0x0A}, 26}, // memory to VFO
        {{0x00, 0x00, 0x00, 0x60, 0x0A}, 86}, // VFO to memory
        {{0x00, 0x00, 0x00, 0x70, 0x0A}, 86}, // swap
        {{0x00, 0x00, 0x00, 0x80, 0x0A}, 26}, // clarifier clear
        {{0x00, 0x00, 0x70, 0x06, 0x0C}, 26}, // tone set
        {{0x00, 0x00, 0x00, 0x00, 0x0D}, 5},  // unknown instruction
        {{0x00, 0x00, 0x00, 0x99, 0x0A}, 5},  // unknown sub-command
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(hex(c.command));
        radio = sim::Ft767();
        transact(cat_on);
        const std::vector<std::uint8_t> answer = transact(c.command);
        EXPECT_EQ(answer.size(), c.reply_len);
        EXPECT_EQ(answer, record_tail(radio.status_block(), c.reply_len));
    }
}

TEST_F(Ft767Test, UnknownCommandChangesNothing)
{
    transact(cat_on);
    const sim::RadioState before = radio.state();
    transact({0x12, 0x34, 0x56, 0x78, 0xFE});
    EXPECT_EQ(radio.state(), before);
}

TEST_F(Ft767Test, ARetryBlockReplacesThePendingOne)
{
    transact(cat_on);
    send(up_10hz);
    send(down_10hz);
    send(sim::acknowledge);
    EXPECT_EQ(radio.state().vfo_a.freq_10hz, 1'424'999u);
}

TEST_F(Ft767Test, APartialBlockIsDroppedAfterAGap)
{
    transact(cat_on);
    for (std::size_t i = 0; i < 3; ++i) radio.hear(up_10hz[i], now_us += byte_gap_us);
    now_us += sim::block_timeout_us + 1;
    EXPECT_EQ(values(send(down_10hz)), std::vector<std::uint8_t>(down_10hz.begin(), down_10hz.end()));
    send(sim::acknowledge);
    EXPECT_EQ(radio.state().vfo_a.freq_10hz, 1'424'999u);
}

TEST_F(Ft767Test, AcknowledgeWithNothingPendingGetsNothing)
{
    EXPECT_TRUE(send(sim::acknowledge).empty()) << "fresh radio";
    transact(check);
    EXPECT_TRUE(send(sim::acknowledge).empty()) << "second acknowledge of one command";
}

TEST_F(Ft767Test, WithCatOffOnlyCatAndCheckAreObeyed)
{
    const sim::RadioState before = radio.state();
    for (const CommandBlock& command : {up_10hz, CommandBlock{0x75, 0x30, 0x50, 0x14, 0x08},
                                        CommandBlock{0x00, 0x00, 0x00, 0x02, 0x09},
                                        CommandBlock{0x00, 0x00, 0x00, 0x60, 0x0A}}) {
        SCOPED_TRACE(hex(command));
        EXPECT_EQ(transact(command).size(), sim::answer_length(command)) << "still echoed and answered";
        EXPECT_FALSE(radio.last_obeyed());
    }
    EXPECT_EQ(radio.state(), before);

    EXPECT_EQ(transact(cat_on).back() & sim::flag::cat_active, sim::flag::cat_active);
    EXPECT_EQ(transact(cat_off).back() & sim::flag::cat_active, 0);
}

TEST_F(Ft767Test, RecordLayoutOfTheDefaultStation)
{
    const sim::StatusBlock record = radio.status_block();
    EXPECT_EQ(record[0], 0) << "receive, ham bands, transmit enabled, VFO A, CAT off";
    EXPECT_EQ(at(record, sim::record::operating, 6), (std::vector<std::uint8_t>{0x01, 0x42, 0x50, 0x00, 0x00, 0x01}));
    EXPECT_EQ(record[sim::record::memory_number - 1], 0);
    EXPECT_EQ(at(record, sim::record::vfo_b, 6), (std::vector<std::uint8_t>{0x00, 0x70, 0x50, 0x00, 0x00, 0x00}));
    EXPECT_EQ(at(record, sim::record::memory(8), 6), (std::vector<std::uint8_t>{0x14, 0x69, 0x40, 0x00, 56, 0x04}));
    EXPECT_EQ(at(record, 81, 6), (std::vector<std::uint8_t>{0x44, 0x60, 0x00, 0x00, 0x00, 0x04})) << "memory 9";
}

TEST_F(Ft767Test, UpTenHertzShowsInTheOperatingBlockAndVfoA)
{
    transact(cat_on);
    transact(up_10hz);
    const sim::StatusBlock record = radio.status_block();
    // 14.25000 MHz + 10 Hz = 14.25001 MHz: the last BCD digit counts 10 Hz.
    const std::vector<std::uint8_t> expected{0x01, 0x42, 0x50, 0x01};
    EXPECT_EQ(at(record, sim::record::operating, 4), expected);
    EXPECT_EQ(at(record, sim::record::vfo_a, 4), expected);
}

TEST_F(Ft767Test, SetFrequencyReadsBcdLeastSignificantPairFirst)
{
    transact(cat_on);
    transact({0x75, 0x30, 0x50, 0x14, 0x08});
    EXPECT_EQ(radio.state().vfo_a.freq_10hz, 14'503'075u);
    EXPECT_EQ(at(radio.status_block(), sim::record::operating, 4), (std::vector<std::uint8_t>{0x14, 0x50, 0x30, 0x75}));

    transact({0x75, 0x3A, 0x50, 0x14, 0x08});
    EXPECT_EQ(radio.state().vfo_a.freq_10hz, 14'503'075u) << "a digit that is not decimal changes nothing";
}

struct TuneCase {
    std::uint32_t from_10hz;
    CommandBlock command;
    std::uint32_t to_10hz;
};

TEST_F(Ft767Test, StepsAndBandJumpsTuneTheOperatingChannel)
{
    const TuneCase cases[] = {
        {1'425'000, {0x00, 0x00, 0x34, 0x12, 0x04}, 1'426'234},   // step 12.34 kHz up
        {1'425'000, {0x00, 0x00, 0x00, 0x05, 0x05}, 1'424'500},   // step 5 kHz down
        {1'425'000, {0x00, 0x00, 0x00, 0x00, 0x06}, 1'806'800},   // band up: 20 m to 17 m
        {1'425'000, {0x00, 0x00, 0x00, 0x00, 0x07}, 1'010'000},   // band down: 20 m to 30 m
        {1'500'000, {0x00, 0x00, 0x00, 0x00, 0x07}, 1'400'000},   // between bands, down
        {43'500'000, {0x00, 0x00, 0x00, 0x00, 0x06}, 180'000},    // band up wraps to 160 m
        {185'000, {0x00, 0x00, 0x00, 0x00, 0x07}, 43'000'000},    // band down wraps to 70 cm
        {0, down_10hz, 0},                                         // no frequency below 0
    };
    for (const TuneCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from_10hz) + " " + hex(c.command));
        radio = sim::Ft767();
        radio.state().vfo_b.freq_10hz = c.from_10hz;
        transact(cat_on);
        transact({0x00, 0x00, 0x00, 0x01, 0x09});  // VFO B
        transact(c.command);
        EXPECT_EQ(radio.state().vfo_b.freq_10hz, c.to_10hz);
        EXPECT_EQ(radio.state().vfo_a, sim::default_radio_state().vfo_a);
    }
}

TEST_F(Ft767Test, SelectChoosesTheOperatingChannel)
{
    transact(cat_on);
    transact({0x00, 0x00, 0x00, 0x03, 0x0A});  // memory channel 3
    EXPECT_EQ(radio.state().operating, sim::Operating::vfo_a) << "choosing a memory does not recall it";

    transact({0x00, 0x00, 0x00, 0x02, 0x09});
    sim::StatusBlock record = radio.status_block();
    EXPECT_EQ(record[0] & (sim::flag::memory_recall | sim::flag::vfo_b), sim::flag::memory_recall);
    EXPECT_EQ(record[sim::record::memory_number - 1], 3);
    EXPECT_EQ(at(record, sim::record::operating, 6), at(record, sim::record::memory(3), 6));
    transact(up_10hz);
    EXPECT_EQ(radio.state().memories[3].freq_10hz, sim::default_radio_state().memories[3].freq_10hz + 1)
        << "in memory recall the memory is tuned";

    transact({0x00, 0x00, 0x00, 0x01, 0x09});
    record = radio.status_block();
    EXPECT_EQ(record[0] & (sim::flag::memory_recall | sim::flag::vfo_b), sim::flag::vfo_b);
    EXPECT_EQ(at(record, sim::record::operating, 6), at(record, sim::record::vfo_b, 6));
}

TEST_F(Ft767Test, LoaderSequenceStoresVfoAInTheChosenMemory)
{
    transact(cat_on);
    transact({0x00, 0x00, 0x00, 0x00, 0x09});  // VFO A
    transact({0x00, 0x00, 0x00, 0x05, 0x0A});  // memory channel 5
    transact({0x75, 0x30, 0x50, 0x14, 0x08});  // 145.03075
    transact({0x00, 0x00, 0x00, 0x14, 0x0A});  // FM
    const std::vector<std::uint8_t> answer = transact({0x00, 0x00, 0x00, 0x60, 0x0A});

    const sim::Channel stored{14'503'075, sim::Mode::fm, sim::no_tone};
    EXPECT_EQ(radio.state().memories[5], stored);
    EXPECT_EQ(at(radio.status_block(), sim::record::memory(5), 6),
              (std::vector<std::uint8_t>{0x14, 0x50, 0x30, 0x75, 0x00, 0x04}));
    EXPECT_EQ(answer, record_tail(radio.status_block(), 86));
}

TEST_F(Ft767Test, MemoryToVfoAndSwapWorkWithTheCurrentVfo)
{
    const sim::RadioState start = radio.state();
    transact(cat_on);
    transact({0x00, 0x00, 0x00, 0x01, 0x09});  // VFO B
    transact({0x00, 0x00, 0x00, 0x08, 0x0A});  // memory channel 8
    transact({0x00, 0x00, 0x00, 0x50, 0x0A});  // memory to VFO
    EXPECT_EQ(radio.state().vfo_b, start.memories[8]);
    EXPECT_EQ(radio.state().vfo_a, start.vfo_a);

    transact({0x00, 0x00, 0x00, 0x00, 0x09});  // VFO A
    transact({0x00, 0x00, 0x00, 0x70, 0x0A});  // swap
    EXPECT_EQ(radio.state().vfo_a, start.memories[8]);
    EXPECT_EQ(radio.state().memories[8], start.vfo_a);

    transact({0x00, 0x00, 0x00, 0x02, 0x09});  // memory recall: the VFO is A
    transact({0x00, 0x00, 0x00, 0x00, 0x0A});  // memory channel 0
    transact({0x00, 0x00, 0x00, 0x50, 0x0A});
    EXPECT_EQ(radio.state().vfo_a, start.memories[0]);
}

struct ChannelCase {
    CommandBlock command;
    std::size_t record_position;  // in the operating block: 6 tone, 7 mode
    std::uint8_t expected;
};

TEST_F(Ft767Test, ModeAndToneSetTheOperatingChannel)
{
    const ChannelCase cases[] = {
        {{0x00, 0x00, 0x00, 0x12, 0x0A}, 7, 2},   // CW
        {{0x00, 0x00, 0x00, 0x15, 0x0A}, 7, 5},   // FSK
        {{0x00, 0x00, 0x70, 0x06, 0x0C}, 6, 62},  // 67.0 Hz
        {{0x00, 0x01, 0x70, 0x06, 0x0C}, 6, 29},  // 67.0 Hz high-Q
        {{0x00, 0x00, 0x00, 0x10, 0x0C}, 6, 56},  // 100.0 Hz
        {{0x00, 0x00, 0x03, 0x25, 0x0C}, 6, 30},  // 250.3 Hz
        {{0x00, 0x01, 0x00, 0x10, 0x0C}, 6, 0},   // no high-Q 100.0 Hz tone: unchanged
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(hex(c.command));
        radio = sim::Ft767();
        transact(cat_on);
        transact(c.command);
        const sim::StatusBlock record = radio.status_block();
        EXPECT_EQ(record[c.record_position - 1], c.expected);
        EXPECT_EQ(at(record, sim::record::operating, 6), at(record, sim::record::vfo_a, 6));
    }
}

TEST_F(Ft767Test, FlagsFollowSplitClarifierCoverageAndBandEdges)
{
    transact(cat_on);
    transact({0x00, 0x00, 0x00, 0x30, 0x0A});
    transact({0x00, 0x00, 0x00, 0x21, 0x0A});
    transact({0x00, 0x00, 0x00, 0x40, 0x0A});
    sim::StatusBlock record = radio.status_block();
    EXPECT_EQ(record[0], sim::flag::cat_active | sim::flag::split | sim::flag::general_coverage | sim::flag::clarifier);
    EXPECT_EQ(at(record, sim::record::clarifier, 6), at(record, sim::record::vfo_a, 6))
        << "the clarifier keeps the channel it was switched on at";

    transact({0x00, 0x00, 0x00, 0x80, 0x0A});  // clarifier clear
    transact({0x00, 0x00, 0x00, 0x30, 0x0A});  // split off
    transact({0x00, 0x00, 0x00, 0x20, 0x0A});  // ham bands
    transact({0x00, 0x00, 0x00, 0x15, 0x08});  // 15.00000 MHz, outside the bands
    record = radio.status_block();
    EXPECT_EQ(record[0], sim::flag::cat_active | sim::flag::transmit_inhibited);
    EXPECT_EQ(at(record, sim::record::clarifier, 6), std::vector<std::uint8_t>(6, 0));
}

TEST_F(Ft767Test, BytesAtTheWrongLineSettingsAreNoise)
{
    for (const sim::LineSettings& line : {sim::LineSettings{9600, 8, 'N', 2}, sim::LineSettings{4800, 7, 'E', 2},
                                          sim::LineSettings{4800, 8, 'N', 1}}) {
        SCOPED_TRACE(sim::line_text(line));
        radio.set_line(line);
        EXPECT_TRUE(send(check).empty());
    }
    radio.set_line(sim::radio_line);
    EXPECT_EQ(send(check).size(), 5u);
}

TEST_F(Ft767Test, SilentRadioSendsNothing)
{
    radio.faults().silent = true;
    EXPECT_TRUE(send(check).empty());
    EXPECT_TRUE(send(sim::acknowledge).empty());
}

TEST_F(Ft767Test, PartialEchoSendsTheFirstBytesOnly)
{
    radio.faults().echo_bytes = 3;
    EXPECT_EQ(values(send(up_10hz)), (std::vector<std::uint8_t>{0x00, 0x00, 0x00}));
}

TEST_F(Ft767Test, AWrongEchoAltersItsOneByteOnTheFirstTryAndIsRightOnTheRetry)
{
    const std::vector<std::uint8_t> right(check.begin(), check.end());
    for (std::size_t position = 1; position <= sim::block_size; ++position) {
        SCOPED_TRACE(position);
        radio.faults().wrong_echo_byte = position;
        const std::vector<std::uint8_t> first = values(send(check));
        ASSERT_EQ(first.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(first[i] != right[i], i + 1 == position) << "byte " << i + 1;
        EXPECT_EQ(values(send(check)), right);
        EXPECT_EQ(send(sim::acknowledge).size(), 86u);
        EXPECT_NE(values(send(check)), right) << "the next command's first try is wrong again";
        EXPECT_EQ(values(send(check)), right);
        send(sim::acknowledge);
    }
}

TEST_F(Ft767Test, ASlowRadioEchoesLateAndAnswersTheAcknowledgeAsUsual)
{
    radio.faults().echo_delay_us = 200'000;
    const std::vector<TimedByte> echo = send(check);
    ASSERT_EQ(echo.size(), 5u);
    EXPECT_EQ(echo.front().start_us, last_byte_us + 200'000);
    now_us = echo.back().start_us + sim::byte_time_us;
    const std::vector<TimedByte> answer = send(sim::acknowledge);
    ASSERT_EQ(answer.size(), 86u);
    EXPECT_EQ(answer.front().start_us, last_byte_us + sim::turnaround_us);
}

TEST_F(Ft767Test, ShortReplySendsTheFirstBytesOfTheAnswer)
{
    radio.faults().answer_bytes = 10;
    send(check);
    EXPECT_EQ(values(send(sim::acknowledge)), record_tail(radio.status_block(), 10));
}

TEST_F(Ft767Test, NoiseSendsAStrayByteAheadOfEveryNthBlock)
{
    radio.faults().noise_every = 2;
    const std::vector<std::uint8_t> echo(check.begin(), check.end());
    const std::vector<std::uint8_t> answer = record_tail(radio.status_block(), 86);
    std::vector<std::uint8_t> noisy_answer = answer;
    noisy_answer.insert(noisy_answer.begin(), sim::stray_byte);
    std::vector<std::uint8_t> noisy_echo = echo;
    noisy_echo.insert(noisy_echo.begin(), sim::stray_byte);

    EXPECT_EQ(values(send(check)), echo);
    const std::vector<TimedByte> noisy = send(sim::acknowledge);
    EXPECT_EQ(values(noisy), noisy_answer);
    EXPECT_EQ(noisy[1].start_us, noisy[0].start_us + sim::byte_time_us) << "the stray byte takes its time on the wire";
    EXPECT_EQ(values(send(check)), echo);
    EXPECT_EQ(values(send(check)), noisy_echo) << "echoes and answers count together";
    EXPECT_EQ(values(send(sim::acknowledge)), answer);
}

class Ft767StateFileTest : public ::testing::Test {
protected:
    void write_file(const std::string& text) { std::ofstream(path) << text; }
    void TearDown() override { std::remove(path.c_str()); }

    // One file per test, so tests run in parallel do not share it.
    std::string path = ::testing::TempDir() + "ft767_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
};

TEST_F(Ft767StateFileTest, RoundTripKeepsEverythingButCat)
{
    sim::RadioState state = sim::default_radio_state();
    state.vfo_a = {14'503'075, sim::Mode::fm, 56};
    state.memories[9] = {99'999'999, sim::Mode::fsk, 21};
    state.clarifier = {1'425'000, sim::Mode::usb, 0};
    state.clarifier_on = state.split = state.general_coverage = true;
    state.operating = sim::Operating::memory;
    state.memory_number = 7;
    state.cat_on = true;

    std::string error;
    ASSERT_TRUE(sim::save_state(state, path, error)) << error;
    sim::RadioState loaded = sim::default_radio_state();
    ASSERT_TRUE(sim::load_state(loaded, path, error)) << error;
    state.cat_on = false;
    EXPECT_EQ(loaded, state);
}

TEST_F(Ft767StateFileTest, ToleratesLayoutAndKeepsMissingItems)
{
    write_file("# my station\r\n\n  mem   3 14503075   fm 0\t\r\nVFO B 705000 cw 0\n");
    sim::RadioState state = sim::default_radio_state();
    std::string error;
    ASSERT_TRUE(sim::load_state(state, path, error)) << error;
    sim::RadioState expected = sim::default_radio_state();
    expected.memories[3] = {14'503'075, sim::Mode::fm, 0};
    expected.vfo_b.mode = sim::Mode::cw;
    EXPECT_EQ(state, expected);
}

TEST_F(Ft767StateFileTest, ABadLineFailsTheLoadAndNamesTheLine)
{
    const char* bad_lines[] = {
        "MEM 10 14503075 FM 0", "MEM 3 14503075 XX 0", "MEM 3 145030750 FM 0", "VFO C 705000 LSB 0",
        "VFO A 705000 LSB",     "SELECTED 12",         "OPERATING C",          "TUNER ON",
    };
    for (const char* bad : bad_lines) {
        SCOPED_TRACE(bad);
        write_file(std::string("VFO A 1406000 CW 0\n\n") + bad + "\n");
        sim::RadioState state = sim::default_radio_state();
        std::string error;
        EXPECT_FALSE(sim::load_state(state, path, error));
        EXPECT_NE(error.find(path + ":3:"), std::string::npos) << error;
        EXPECT_EQ(state, sim::default_radio_state()) << "nothing of a bad file is taken";
    }
}

// A corrupt file's bytes reach the message escaped: nothing of it can act
// on the terminal the message is shown on.
TEST_F(Ft767StateFileTest, TheBadLineIsShownEscaped)
{
    write_file("\x1B]0;owned\x07 \x9B" "2J\\ on\n");
    sim::RadioState state = sim::default_radio_state();
    std::string error;
    ASSERT_FALSE(sim::load_state(state, path, error));
    EXPECT_EQ(error, path + ":1: expected one value after \\x1B]0;OWNED\\x07: \"\\x1B]0;owned\\x07 \\x9B2J\\\\ on\"");
}

TEST_F(Ft767StateFileTest, WhatIsNotAPlainFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    sim::RadioState state = sim::default_radio_state();
    std::string error;
    EXPECT_FALSE(sim::load_state(state, path, error));
    EXPECT_EQ(error, "cannot read " + path + ": it is not a plain file");
    EXPECT_EQ(state, sim::default_radio_state());
}

TEST_F(Ft767StateFileTest, MissingFileLeavesTheStateAsItIs)
{
    sim::RadioState state = sim::default_radio_state();
    std::string error;
    EXPECT_TRUE(sim::load_state(state, path + ".none", error));
    EXPECT_EQ(state, sim::default_radio_state());
}

// ------------------------------------------------------------------ the front panel

// The panel acts on the channel the radio works on, with no traffic; with
// CAT on it is locked: every action refused, nothing changed.
TEST_F(Ft767Test, ThePanelTunesTheOperatingChannelAndIsLockedWhileCatIsOn)
{
    struct Case {
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {"dial +25", "panel: VFO A 14.25025 MHz USB"},
        {"DIAL -26", "panel: VFO A 14.24999 MHz USB"},
        {"freq 7.074", "panel: VFO A 7.07400 MHz USB"},
        {"mode lsb", "panel: VFO A 7.07400 MHz LSB"},
        {"vfo b", "panel: VFO B 7.05000 MHz LSB"},
        {"dial 100", "panel: VFO B 7.05100 MHz LSB"},
        {"memory 3", "panel: VFO B 7.05100 MHz LSB"},
        {"mem", "panel: memory 28.40000 MHz USB"},
        {"freq 28.5", "panel: memory 28.50000 MHz USB"},  // in memory recall the memory itself
        {"split", "panel: memory 28.50000 MHz USB, split"},
        {"vfo a", "panel: VFO A 7.07400 MHz LSB, split"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sim::panel_command(radio, c.line), c.answer);
    }
    EXPECT_EQ(radio.state().memories[3].freq_10hz, 2'850'000u);
    EXPECT_EQ(radio.state().vfo_b.freq_10hz, 705'100u);
    EXPECT_EQ(radio.carried_out_count(), 0u);

    transact(cat_on);
    const sim::RadioState locked = radio.state();
    for (const char* line : {"dial 5", "freq 14.1", "mode fm", "vfo b", "mem", "memory 1", "split"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(sim::panel_command(radio, line), "panel: refused: CAT is on");
    }
    EXPECT_EQ(radio.state(), locked);
}

TEST_F(Ft767Test, APanelLineItCannotTakeIsAnsweredWithWhatItTakes)
{
    for (const char* line : {"", "turn", "dial", "dial up", "freq 14,25", "freq 1000", "freq 14.123456", "mode wfm", "vfo c",
                             "memory 10", "split now"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(sim::panel_command(radio, line).rfind("panel: dial N, freq MHZ, mode", 0), 0u);
    }
    EXPECT_EQ(radio.state(), sim::default_radio_state());
}

// The program itself, when the build says where it is (FT767SIM_PATH) or the
// environment does (FT767SIM).
const char* ft767sim_path()
{
    if (const char* path = std::getenv("FT767SIM")) return path;
#ifdef FT767SIM_PATH
    return FT767SIM_PATH;
#else
    return nullptr;
#endif
}

// Reads COUNT bytes from FD; fewer if none come for a long while (a guard
// against hanging, not a timing check).
std::vector<std::uint8_t> read_bytes(int fd, std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10'000) <= 0) break;
        std::uint8_t buffer[128];
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

TEST(Ft767SimProgram, AnswersACheckOnItsPseudoTerminal)
{
    const char* program = ft767sim_path();
    if (program == nullptr) GTEST_SKIP() << "set FT767SIM to the ft767sim binary to run this test";
    test::SimulatorProgram simulator(program);
    ASSERT_FALSE(simulator.path().empty()) << "no pty path printed";

    const int fd = simulator.open_line(B4800, CSTOPB);
    ASSERT_GE(fd, 0) << simulator.path();
    ASSERT_EQ(::write(fd, check.data(), check.size()), 5);
    EXPECT_EQ(read_bytes(fd, 5), std::vector<std::uint8_t>(check.begin(), check.end()));
    ASSERT_EQ(::write(fd, sim::acknowledge.data(), sim::acknowledge.size()), 5);
    EXPECT_EQ(read_bytes(fd, 86), record_tail(sim::Ft767().status_block(), 86));
    ::close(fd);

    const int status = simulator.terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
