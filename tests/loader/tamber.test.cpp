// The memory loader end to end on a headless PC with the virtual clock: the
// simulated radio (or nothing) on the radio port, a datafile in a directory
// of the test's own, and what the program leaves: its standard output and
// standard error, the commands on the wire, the radio's memories, its exit
// status.
#include "loader/tamber150.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/cat_commands.h"
#include "tests/support/headless_pc.h"
#include "tests/support/system_state.h"

namespace {

using test::Bytes;
using namespace test::cat;

const std::string blanks(37, ' ');
const std::string start_line = "\nYaesu FT-767GX memory loader\r\n";
const std::string bad_echo = "\r\nBad echo from radio\r\n";
const std::string after_last_record = "\r" + blanks;
// A refused record clears the console's line for its diagnostic, and shows
// nothing there: nothing of it goes to the radio.
const std::string refused_record = blanks + "\r";
const std::string left_under_cat =
    "tamber: the radio did not take the last CAT off: it may still be under CAT control, its panel locked; run tamber again, "
    "or switch the radio off and on.\n";
const std::string end_line = "\rTamber Finished.\n\r\n";

std::string loading(const std::string& mhz, int channel)
{
    return blanks + "\rLoading " + mhz + " MHz. to memory " + std::to_string(channel);
}

// A record line: frequency field, tone, mode letter, shown frequency and a
// description, 36 characters in all.
std::string record(const std::string& freq, char mode)
{
    return freq + " 00 " + mode + " 145.030   test record";
}

// Nine header lines, then the given lines, all ended by CR LF.
std::string datafile(const std::vector<std::string>& lines)
{
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "header line " + std::to_string(i) + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The four commands that store a 14503075 F record in channel n.
std::vector<Bytes> fm_145_03075_into(std::uint8_t n)
{
    return {memory_channel(n), {0x75, 0x30, 0x50, 0x14, 0x08}, {0, 0, 0, 0x14, 0x0A}, vtom};
}

test::PcOptions peers(test::Peer com1, test::Peer com2 = test::Peer::nothing)
{
    test::PcOptions options;
    options.com1 = com1;
    options.com2 = com2;
    return options;
}

std::vector<Bytes> joined(std::initializer_list<std::vector<Bytes>> parts)
{
    std::vector<Bytes> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each test runs in a directory of its own, which holds its datafiles.
class Tamber : public test::SystemTest {
protected:
    Tamber() : home_(std::filesystem::current_path())
    {
        char pattern[] = "/tmp/tamber-test-XXXXXX";
        directory_ = ::mkdtemp(pattern);
        std::filesystem::current_path(directory_);
    }
    ~Tamber() override
    {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(directory_);
    }

    static void write_file(const std::string& name, const std::string& contents)
    {
        std::ofstream(name, std::ios::binary) << contents;
    }

    // Runs the loader with this command line; returns its exit status.
    int run(const std::vector<std::string>& arguments, test::PcOptions options = {})
    {
        options.arguments = arguments;
        options.line_output = true;
        pc.emplace(options);
        if (prepare) prepare(*pc);
        started_us = pc->machine().now_us();
        return pc->run_to_exit(TAMBER);
    }
    std::int64_t elapsed_ms() { return (pc->machine().now_us() - started_us) / 1000; }

    std::optional<test::HeadlessPc> pc;
    std::function<void(test::HeadlessPc&)> prepare;  // before the program starts
    std::int64_t started_us = 0;

private:
    std::filesystem::path home_;
    std::filesystem::path directory_;
};

// ------------------------------------------------------------------ the course of a load

TEST_F(Tamber, AGoodFileLoadsEachRecordWithFourCommandsAndPrintsItsLines)
{
    write_file("Y7672MR.MEM", datafile({
                                  record("14503075", 'F'),
                                  record("00703075", 'C'),
                                  "a line of 26 characters...",  // no record: channel 2 is left alone
                                  record("14503075", 'F'),
                              }));
    EXPECT_EQ(run({"2mr"}), ALLLOADED);

    EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y7672MR.MEM\r\n" + loading("145.03075", 0) + loading(" 7.03075", 1) +
                                         loading("145.03075", 3) + after_last_record + end_line);
    EXPECT_EQ(pc->standard_error(), "");
    EXPECT_EQ(pc->commands_sent(), joined({{caton, select_vfo_a},
                                           fm_145_03075_into(0),
                                           {{0, 0, 0, 1, 0x0A}, {0x75, 0x30, 0x70, 0x00, 0x08}, {0, 0, 0, 0x12, 0x0A}, vtom},
                                           fm_145_03075_into(3),
                                           {select_memory, catoff}}));
    const auto& memories = pc->radio().state().memories;
    EXPECT_EQ(memories[0].freq_10hz, 14'503'075u);
    EXPECT_EQ(memories[0].mode, sim::Mode::fm);
    EXPECT_EQ(memories[1].freq_10hz, 703'075u);
    EXPECT_EQ(memories[1].mode, sim::Mode::cw);
    EXPECT_EQ(memories[2], sim::default_radio_state().memories[2]);
    EXPECT_EQ(memories[3].freq_10hz, 14'503'075u);
    EXPECT_EQ(pc->radio().state().operating, sim::Operating::memory);
    EXPECT_FALSE(pc->radio().state().cat_on);
}

TEST_F(Tamber, TheRunTakesExactlyItsOwnWaitsOneTryEachAndNoPauseBeforeTheAcknowledge)
{
    write_file("Y767PAK.MEM", datafile({record("14503075", 'F'), record("14503075", 'F')}));
    EXPECT_EQ(run({"pak"}), ALLLOADED);
    // 5 x 20 ms, 225 ms, 5 x 20 ms and 15 ms per reply byte for each command:
    // CAT on, VFO A, two records of four commands, memory operation, CAT off.
    const auto transaction = [](int reply) { return 100 + 225 + 100 + 15 * reply; };
    const int record_ms = transaction(8) + transaction(5) + transaction(8) + transaction(86);
    EXPECT_EQ(elapsed_ms(), transaction(86) + transaction(5) + 2 * record_ms + transaction(5) + transaction(86));
}

TEST_F(Tamber, AMissingFileIsSaidAndOnlyCatOnAndOffAreSent)
{
    EXPECT_EQ(run({"wcb"}), NOFILE);
    EXPECT_EQ(pc->standard_output(), start_line + "Cannot find memory data file.\r\nMemory channels will NOT be loaded.\r\n" + end_line);
    EXPECT_EQ(pc->standard_error(), "tamber: cannot find Y767WCB.MEM in this directory (usage: tamber CODE [/2])\n");
    EXPECT_EQ(pc->commands_sent(), (std::vector<Bytes>{caton, catoff}));
    EXPECT_EQ(elapsed_ms(), 1715 + 1000 + 1715);
}

// What has the datafile's name but cannot be read is not found, as on the
// console, but stderr gives the real reason.
TEST_F(Tamber, ADatafileThatCannotBeReadIsNamedWithItsReason)
{
    struct UnreadableCase {
        const char* what;
        void (*make)(const char* name);
        const char* said;
    };
    const UnreadableCase cases[] = {
        {"a directory", [](const char* name) { std::filesystem::create_directory(name); }, "it is a directory"},
        {"a FIFO", [](const char* name) { ::mkfifo(name, 0600); }, "it is a FIFO (a named pipe), not a file"},
        {"a symbolic link loop", [](const char* name) { std::filesystem::create_symlink(name, name); }, "it is a symbolic link loop"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("Y767AMB.MEM");
        c.make("Y767AMB.MEM");
        EXPECT_EQ(run({"amb"}), NOFILE);
        EXPECT_EQ(pc->standard_output(), start_line + "Cannot find memory data file.\r\nMemory channels will NOT be loaded.\r\n" + end_line);
        EXPECT_EQ(pc->standard_error(), "tamber: cannot read Y767AMB.MEM: " + std::string(c.said) + "\n");
        EXPECT_EQ(pc->commands_sent(), (std::vector<Bytes>{caton, catoff}));
    }
}

// The console says only what the radio gets: no "Loading" line for a record
// that is refused.
TEST_F(Tamber, ARefusedFrequencyIsNeitherSentNorShownAsLoadingAndIsSaidOnStderrOnALineOfItsOwn)
{
    // 445 MHz needs 70 cm module B, which the loader's radio lacks.
    write_file("Y76770B.MEM", datafile({record("14503075", 'F'), record("44500000", 'F'), record("14503075", 'F')}));
    EXPECT_EQ(run({"70b"}), SOMEREFUSED);

    EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y76770B.MEM\r\n" + loading("145.03075", 0) + refused_record +
                                         loading("145.03075", 2) + after_last_record + end_line);
    const std::string diagnostic =
        "tamber: memory 1: 445.00000 MHz needs the 430 MHz band module, which this loader is built without (MODULE70B); not loaded.\n";
    EXPECT_EQ(pc->standard_error(), diagnostic);
    // On a terminal showing both, it comes where the blanks and CR have
    // cleared the console's line, and the next record's line goes on below it.
    EXPECT_EQ(pc->both_outputs(), start_line + "DataFile: Y76770B.MEM\r\n" + loading("145.03075", 0) + refused_record + diagnostic +
                                      loading("145.03075", 2) + after_last_record + end_line);
    EXPECT_EQ(pc->commands_sent(), joined({{caton, select_vfo_a}, fm_145_03075_into(0), fm_145_03075_into(2), {select_memory, catoff}}));
    EXPECT_EQ(pc->radio().state().memories[1], sim::default_radio_state().memories[1]);
}

// ------------------------------------------------------------------ records refused or skipped

struct RefusedCase {
    std::string line;
    std::string why;
};

const RefusedCase refused_cases[] = {
    {record("14A03075", 'F'), "\"14A03075\" is not a frequency in 10 Hz units"},
    {record("1450 075", 'F'), "\"1450 075\" is not a frequency in 10 Hz units"},
    {record("        ", 'F'), "\"        \" is not a frequency in 10 Hz units"},
    {record("00009999", 'U'), "0.09999 MHz is outside this radio's bands"},
    // What the control program's radio takes with its 430 MHz band module.
    {record("44000000", 'F'), "440.00000 MHz needs the 430 MHz band module, which this loader is built without (MODULE70B)"},
    {record("44600000", 'F'), "446.00000 MHz needs the 430 MHz band module, which this loader is built without (MODULE70B)"},
    {record("44999998", 'F'), "449.99998 MHz needs the 430 MHz band module, which this loader is built without (MODULE70B)"},
    {record("43999000", 'F'), "439.99000 MHz is outside this radio's bands"},
    {record("45000001", 'F'), "450.00001 MHz is outside this radio's bands"},
    // Any other code would go out as instruction 0Ah's parameter and select
    // another function: 30h split, 50h memory to VFO, 60h VFO to memory.
    {record("14503075", '0'), "mode letter \"0\" is not one of L U C A F K"},
    {record("14503075", 'P'), "mode letter \"P\" is not one of L U C A F K"},
    {record("14503075", '`'), "mode letter \"`\" is not one of L U C A F K"},
    {record("14503075", 'f'), "mode letter \"f\" is not one of L U C A F K"},
    {record("14503075", ' '), "mode letter \" \" is not one of L U C A F K"},
    {record("14503075", '\x1B'), "mode letter \"←\" is not one of L U C A F K"},
};

TEST_F(Tamber, ARecordWithABadFrequencyFieldOrModeLetterIsRefusedWithoutALoadingLine)
{
    for (const RefusedCase& c : refused_cases) {
        SCOPED_TRACE(c.line);
        write_file("Y767SKD.MEM", datafile({c.line}));
        EXPECT_EQ(run({"skd"}), SOMEREFUSED);
        EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y767SKD.MEM\r\n" + refused_record + after_last_record + end_line);
        EXPECT_EQ(pc->standard_error(), "tamber: memory 0: " + c.why + "; not loaded.\n");
        EXPECT_EQ(pc->commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, select_memory, catoff}));
    }
}

// Which channels get a record, for files of every shape: the commands that
// select a channel tell.
std::vector<int> channels_loaded(const std::vector<Bytes>& commands)
{
    std::vector<int> channels;
    for (const Bytes& c : commands)
        if (c[4] == 0x0A && c[3] <= 9) channels.push_back(c[3]);
    return channels;
}

struct ShapeCase {
    const char* what;
    std::string contents;
    std::vector<int> channels;
};

std::vector<ShapeCase> shape_cases()
{
    const std::string good = record("14503075", 'F');
    std::string lf_only;
    for (int i = 1; i <= 9; ++i) lf_only += "header\n";
    lf_only += good + "\n" + good + "\n";
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += good + "\r\n";
    std::string with_nul_separators = good;
    with_nul_separators[8] = with_nul_separators[13] = '\0';
    return {
        {"two records and no more lines", datafile({good, good}), {0, 1}},
        {"a line of 27 characters is a record", datafile({"", "14503075 00 F 145.030   abc"}), {1}},
        {"eleven records: the last is never read", datafile({}) + eleven, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"LF line ends", lf_only, {0, 1}},
        {"a line longer than 76 characters is cut and the next is the next record",
         datafile({good + std::string(200, 'x') + good, good}), {0, 1}},
        {"Ctrl-Z ends the file", datafile({good, "\x1A" + good, good}), {0}},
        {"a lone CR ends a line", datafile({}) + good + "\r" + good + "\r", {0, 1}},
        {"NUL bytes are characters of the line", datafile({with_nul_separators}), {0}},
    };
}

// A file in which no line is a record loads nothing: a refusal, not "every
// record loaded".
TEST_F(Tamber, AFileThatHoldsNoRecordIsRefusedAsSuch)
{
    struct NoRecordCase {
        const char* what;
        std::string contents;
    };
    const NoRecordCase cases[] = {
        {"an empty file", ""},
        {"fewer than nine header lines", "header\r\n" + record("14503075", 'F') + "\r\n"},
        {"lines of 26 characters or fewer", datafile(std::vector<std::string>(10, std::string(26, 'x')))},
        {"a binary file without a line end", std::string(5000, '\xE9')},
    };
    for (const NoRecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("Y767PAK.MEM", c.contents);
        EXPECT_EQ(run({"pak"}), SOMEREFUSED);
        EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y767PAK.MEM\r\n" + after_last_record + end_line);
        EXPECT_EQ(pc->standard_error(),
                  "tamber: Y767PAK.MEM holds no record (a line longer than 26 characters after the nine header lines); "
                  "nothing was loaded.\n");
        EXPECT_EQ(pc->commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, select_memory, catoff}));
    }
}

TEST_F(Tamber, FilesOfEveryShapeLoadJustTheRecordsTheyHold)
{
    for (const ShapeCase& c : shape_cases()) {
        SCOPED_TRACE(c.what);
        write_file("Y767AMT.MEM", c.contents);
        EXPECT_EQ(run({"amt"}), ALLLOADED);
        EXPECT_EQ(channels_loaded(pc->commands_sent()), c.channels);
        EXPECT_EQ(pc->standard_error(), "");
    }
}

// Whatever a file holds, every command the loader sends is one it means: CAT
// on, VFO A, per record a channel, a frequency of eight decimal digits the
// band check accepts, one of the six modes, VFO to memory; memory
// operation, CAT off.
void expect_well_formed(const std::vector<Bytes>& commands)
{
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[0], caton);
    EXPECT_EQ(commands[1], select_vfo_a);
    EXPECT_EQ(commands[commands.size() - 2], select_memory);
    EXPECT_EQ(commands.back(), catoff);
    ASSERT_EQ((commands.size() - 4) % 4, 0u);
    int last_channel = -1;
    for (std::size_t i = 2; i + 2 < commands.size(); i += 4) {
        const Bytes &channel = commands[i], &freq = commands[i + 1], &mode = commands[i + 2];
        EXPECT_EQ(channel, (Bytes{0, 0, 0, channel[3], 0x0A}));
        EXPECT_GT(channel[3], last_channel);
        EXPECT_LE(channel[3], 9);
        last_channel = channel[3];
        EXPECT_EQ(freq[4], 0x08);
        double mhz = 0, scale = 1e-5;
        for (int k = 0; k < 4; ++k, scale *= 100) {
            EXPECT_LE(freq[k] >> 4, 9);
            EXPECT_LE(freq[k] & 0x0F, 9);
            mhz += ((freq[k] >> 4) * 10 + (freq[k] & 0x0F)) * scale;
        }
        EXPECT_GE(mhz, 0.1);
        EXPECT_LE(mhz, 450.0);
        EXPECT_EQ(mode, (Bytes{0, 0, 0, mode[3], 0x0A}));
        EXPECT_GE(mode[3], 0x10);
        EXPECT_LE(mode[3], 0x15);
        EXPECT_EQ(commands[i + 3], vtom);
    }
}

TEST_F(Tamber, BinaryJunkIsReadSafelyAndOnlyGoodRecordsGoOut)
{
    std::mt19937 random(767);
    const std::string good = record("14503075", 'F');
    for (int file = 0; file < 20; ++file) {
        // Lines of random bytes of any length, mixed with records that have
        // random bytes written over them.
        std::string contents;
        for (int line = 0; line < 25; ++line) {
            std::string text = random() % 2 ? good : std::string(random() % 120, '\0');
            const int damage = text == good ? static_cast<int>(random() % 3) : static_cast<int>(text.size());
            for (int i = 0; i < damage && !text.empty(); ++i) text[random() % text.size()] = static_cast<char>(random() % 256);
            contents += text + (random() % 4 ? "\r\n" : "\n");
        }
        SCOPED_TRACE(testing::Message() << "file " << file << ": " << testing::PrintToString(contents));
        write_file("Y767RTY.MEM", contents);
        const int status = run({"rty"});
        EXPECT_TRUE(status == ALLLOADED || status == SOMEREFUSED) << status;
        expect_well_formed(pc->commands_sent());
    }
}

// ------------------------------------------------------------------ the radio misbehaving

TEST_F(Tamber, ABadEchoOnAChannelSelectionSkipsTheRestOfThatRecord)
{
    write_file("Y767BEA.MEM", datafile({record("14503075", 'F'), record("14503075", 'F'), record("14503075", 'F')}));
    // The radio echoes channel 1's selection short, once.
    prepare = [](test::HeadlessPc& p) {
        p.on_wire_byte = [&p](const test::WireByte&) {
            const auto sent = p.sent();
            const bool channel_1_selected = sent.size() >= 5 && Bytes(sent.end() - 5, sent.end()) == Bytes{0, 0, 0, 1, 0x0A};
            if (channel_1_selected)
                p.radio().faults().echo_bytes = 3;
            else
                p.radio().faults().echo_bytes.reset();
        };
    };
    EXPECT_EQ(run({"bea"}), RADIOFAILED);

    EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y767BEA.MEM\r\n" + loading("145.03075", 0) + loading("145.03075", 1) +
                                         bad_echo + loading("145.03075", 2) + after_last_record + end_line);
    EXPECT_EQ(pc->standard_error(),
              "tamber: memory 1: bad echo from the radio; not loaded.\n"
              "tamber: bad echo from the radio on COM1 to 1 of 13 commands.\n");
    // Sent once, never acknowledged, and nothing more of that record.
    EXPECT_EQ(test::blocks_of(pc->sent()), joined({{caton, acknowledge, select_vfo_a, acknowledge},
                                                   {{0, 0, 0, 0, 0x0A}, acknowledge, {0x75, 0x30, 0x50, 0x14, 0x08}, acknowledge,
                                                    {0, 0, 0, 0x14, 0x0A}, acknowledge, vtom, acknowledge},
                                                   {{0, 0, 0, 1, 0x0A}},
                                                   {{0, 0, 0, 2, 0x0A}, acknowledge, {0x75, 0x30, 0x50, 0x14, 0x08}, acknowledge,
                                                    {0, 0, 0, 0x14, 0x0A}, acknowledge, vtom, acknowledge},
                                                   {select_memory, acknowledge, catoff, acknowledge}}));
    // Channel 0, selected before, keeps what was stored in it; channel 1 is untouched.
    EXPECT_EQ(pc->radio().state().memories[0].freq_10hz, 14'503'075u);
    EXPECT_EQ(pc->radio().state().memories[1], sim::default_radio_state().memories[1]);
}

// Each of the five bytes counts: an echo wrong in any one of them is a bad
// echo, never acknowledged.
TEST_F(Tamber, AnEchoWrongInAnyOneByteIsABadEcho)
{
    write_file("Y767BEA.MEM", datafile({record("14503075", 'F')}));
    for (std::size_t position = 1; position <= 5; ++position) {
        SCOPED_TRACE(position);
        // The radio gets channel 0's selection wrong in that byte of its echo.
        prepare = [position](test::HeadlessPc& p) {
            p.on_wire_byte = [&p, position](const test::WireByte&) {
                const auto sent = p.sent();
                const bool channel_0_selected = sent.size() >= 5 && Bytes(sent.end() - 5, sent.end()) == memory_channel(0);
                if (channel_0_selected)
                    p.radio().faults().wrong_echo_byte = position;
                else
                    p.radio().faults().wrong_echo_byte.reset();
            };
        };
        EXPECT_EQ(run({"bea"}), RADIOFAILED);
        EXPECT_EQ(pc->standard_error(),
                  "tamber: memory 0: bad echo from the radio; not loaded.\n"
                  "tamber: bad echo from the radio on COM1 to 1 of 5 commands.\n");
        EXPECT_EQ(test::blocks_of(pc->sent()), (std::vector<Bytes>{caton, acknowledge, select_vfo_a, acknowledge, memory_channel(0),
                                                                    select_memory, acknowledge, catoff, acknowledge}));
        EXPECT_EQ(pc->radio().state().memories[0], sim::default_radio_state().memories[0]);
    }
}

TEST_F(Tamber, WithNoRadioNothingPassesForAnEchoAndTheStatusSaysSo)
{
    write_file("Y767FAX.MEM", datafile({record("14503075", 'F')}));
    EXPECT_EQ(run({"fax"}, peers(test::Peer::nothing)), RADIOFAILED);

    EXPECT_EQ(pc->standard_output(), start_line + bad_echo + "DataFile: Y767FAX.MEM\r\n" + bad_echo + loading("145.03075", 0) +
                                         bad_echo + bad_echo + after_last_record + bad_echo + end_line);
    EXPECT_EQ(pc->standard_error(),
              "tamber: memory 0: bad echo from the radio; not loaded.\n"
              "tamber: no good echo from the radio on COM1; is it connected and switched on?\n");
    // The CAT off that leaves the radio has its three tries; the rest one each.
    EXPECT_EQ(pc->commands_sent(), (std::vector<Bytes>{caton, select_vfo_a, {0, 0, 0, 0, 0x0A}, select_memory, catoff, catoff, catoff}));
    for (const auto& block : test::blocks_of(pc->sent())) EXPECT_NE(block, acknowledge);
}

// An orderly end in the middle of a load (Ctrl-C, a termination signal, a
// hang-up) leaves the radio off CAT: one quiet CAT off, without a "Bad echo"
// line, then the end by the signal.  A second signal meanwhile ends that CAT
// off at once, and the radio left under CAT is named.
TEST_F(Tamber, ASignalDuringTheLoadEndsWithOneQuietCatOff)
{
    write_file("Y767BEA.MEM", datafile({record("14503075", 'F'), record("14503075", 'F'), record("14503075", 'F')}));
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "a second signal during the CAT off" : "one signal");
        prepare = [second](test::HeadlessPc& p) {
            p.raise_at_echo(vtom, 2, SIGTERM);
            if (second) p.raise_at_echo(catoff, 1, SIGINT);
        };
        test::PcOptions options;
        options.termination_signals = true;
        EXPECT_EQ(run({"bea"}, options), 128 + SIGTERM);
        ASSERT_FALSE(pc->signal_marks().empty());
        const std::vector<Bytes> after = second ? std::vector<Bytes>{catoff} : std::vector<Bytes>{catoff, acknowledge};
        EXPECT_EQ(pc->blocks_sent_since(pc->signal_marks()[0]), after);
        EXPECT_EQ(pc->radio().state().cat_on, second);
        EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y767BEA.MEM\r\n" + loading("145.03075", 0) + loading("145.03075", 1));
        EXPECT_EQ(pc->standard_error(), second ? left_under_cat : "");
    }
}

// Raises `sig` as byte `bytes` of the acknowledge after the first echo of
// `command` goes out, so that the end cuts that block short; with
// `then_silent` the radio hears nothing more from then on.
void cut_acknowledge(test::HeadlessPc& p, const Bytes& command, std::size_t bytes, int sig, bool then_silent = false)
{
    p.on_wire_byte = [&p, command, bytes, sig, then_silent, done = false](const test::WireByte& b) mutable {
        if (done || b.port != 1 || !b.outgoing) return;
        const std::vector<std::uint8_t> sent = p.sent();
        if (sent.size() < 5 + bytes) return;
        const auto cut = sent.end() - static_cast<long>(bytes);
        if (!std::equal(command.begin(), command.end(), cut - 5) || !std::equal(cut, sent.end(), acknowledge.begin())) return;
        done = true;
        if (then_silent) p.radio().faults().silent = true;
        std::raise(sig);
    };
}

// A signal that cuts an acknowledge short leaves the radio with the start of
// a block: the CAT off that follows arrives misframed, and the radio echoes
// something else (CAT on, or CHECK) and keeps the rest of it.  The wrong
// echo is waited out in full, with either timing, so that the radio drops
// that rest, and the CAT off tried again is taken.
TEST_F(Tamber, ASignalThatCutsAnAcknowledgeShortStillLeavesTheRadioOffCat)
{
    write_file("Y767BEA.MEM", datafile({record("14503075", 'F'), record("14503075", 'F')}));
    struct CutCase {
        std::size_t bytes;  // of the acknowledge, before the signal
        int sig;
    };
    const CutCase cases[] = {{1, SIGINT}, {2, SIGTERM}, {3, SIGHUP}, {4, SIGQUIT}};
    for (const bool prompt : {true, false}) {
        for (const CutCase& c : cases) {
            SCOPED_TRACE(testing::Message() << (prompt ? "prompt" : "prescribed") << " timing, " << strsignal(c.sig) << " after "
                                            << c.bytes << " bytes");
            prepare = [&c](test::HeadlessPc& p) { cut_acknowledge(p, vtom, c.bytes, c.sig); };
            test::PcOptions options;
            options.termination_signals = true;
            options.prompt_reply_waits = prompt;
            EXPECT_EQ(run({"bea"}, options), 128 + c.sig);
            EXPECT_FALSE(pc->radio().state().cat_on) << "the radio was left under CAT";
            // The block cut short, the CAT off it misframed, the CAT off again.
            Bytes tail(c.bytes, 0);
            for (const Bytes& block : {catoff, catoff, acknowledge}) tail.insert(tail.end(), block.begin(), block.end());
            const std::vector<std::uint8_t> sent = pc->sent();
            ASSERT_GE(sent.size(), tail.size());
            EXPECT_EQ(Bytes(sent.end() - static_cast<long>(tail.size()), sent.end()), tail);
            EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y767BEA.MEM\r\n" + loading("145.03075", 0));
            EXPECT_EQ(pc->standard_error(), "");
        }
    }
    // A radio that stops answering then gets the three tries and no more,
    // and is named as maybe left under CAT.
    prepare = [](test::HeadlessPc& p) { cut_acknowledge(p, vtom, 2, SIGINT, true); };
    test::PcOptions options;
    options.termination_signals = true;
    options.prompt_reply_waits = true;
    EXPECT_EQ(run({"bea"}, options), 128 + SIGINT);
    const std::vector<std::uint8_t> sent = pc->sent();
    Bytes tail{0, 0};
    for (int tries = 0; tries < 3; ++tries) tail.insert(tail.end(), catoff.begin(), catoff.end());
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_EQ(Bytes(sent.end() - static_cast<long>(tail.size()), sent.end()), tail);
    EXPECT_EQ(pc->standard_error(), left_under_cat);
}

// The CAT off that ends the load: tried again after a wrong echo, and sent
// with the ring flushed, so that the reply before it, short or with a stray
// byte, cannot make its echo read wrong.  A radio that takes none of the
// tries is named as maybe left under CAT.
TEST_F(Tamber, TheCatOffThatEndsTheLoadIsTriedUntilTheRadioTakesIt)
{
    write_file("Y767BEA.MEM", datafile({record("14503075", 'F')}));
    const auto last_sent_is = [](test::HeadlessPc& p, const Bytes& command) {
        const auto sent = p.sent();
        return sent.size() >= 5 && Bytes(sent.end() - 5, sent.end()) == command;
    };
    struct LeavingCase {
        const char* what;
        std::function<void(test::HeadlessPc&)> fault;
        int status;
        std::vector<Bytes> last_blocks;
        bool console_clean;  // no "Bad echo" line
        bool given_up = false;  // no try taken: the radio stays under CAT
    };
    const std::vector<LeavingCase> cases = {
        {"its first echo wrong in one byte",
         [&](test::HeadlessPc& p) {
             p.on_wire_byte = [&p, &last_sent_is](const test::WireByte&) {
                 if (last_sent_is(p, catoff)) p.radio().faults().wrong_echo_byte = 4;
             };
         },
         ALLLOADED, {select_memory, acknowledge, catoff, catoff, acknowledge}, true},
        {"a stray byte ahead of its first echo",
         [&](test::HeadlessPc& p) {
             p.on_wire_byte = [&p, &last_sent_is, noisy = false](const test::WireByte& b) mutable {
                 if (b.outgoing && last_sent_is(p, catoff) && !noisy) p.radio().faults().noise_every = 1;
                 if (!b.outgoing && p.radio().faults().noise_every) {
                     p.radio().faults().noise_every.reset();
                     noisy = true;
                 }
             };
         },
         ALLLOADED, {select_memory, acknowledge, catoff, catoff, acknowledge}, true},
        {"the reply before it short",
         [&](test::HeadlessPc& p) {
             p.on_wire_byte = [&p, &last_sent_is](const test::WireByte&) {
                 if (last_sent_is(p, select_memory)) p.radio().faults().answer_bytes = 2;
                 if (last_sent_is(p, catoff)) p.radio().faults().answer_bytes.reset();
             };
         },
         ALLLOADED, {select_memory, acknowledge, catoff, acknowledge}, true},
        {"every reply short", [](test::HeadlessPc& p) { p.radio().faults().answer_bytes = 3; }, RADIOFAILED,
         {select_memory, acknowledge, catoff, acknowledge}, false},
        {"the radio silent from then on",
         [&](test::HeadlessPc& p) {
             p.on_wire_byte = [&p, &last_sent_is](const test::WireByte&) {
                 if (last_sent_is(p, catoff)) p.radio().faults().silent = true;
             };
         },
         RADIOFAILED, {select_memory, acknowledge, catoff, catoff, catoff}, false, true},
    };
    for (const LeavingCase& c : cases) {
        SCOPED_TRACE(c.what);
        prepare = c.fault;
        EXPECT_EQ(run({"bea"}), c.status);
        EXPECT_EQ(pc->radio().state().cat_on, c.given_up);
        EXPECT_EQ(pc->standard_error().find(left_under_cat) != std::string::npos, c.given_up) << pc->standard_error();
        const auto blocks = test::blocks_of(pc->sent());
        ASSERT_GE(blocks.size(), c.last_blocks.size());
        EXPECT_EQ(std::vector<Bytes>(blocks.end() - static_cast<long>(c.last_blocks.size()), blocks.end()), c.last_blocks);
        if (c.console_clean) {
            EXPECT_EQ(pc->standard_output(), start_line + "DataFile: Y767BEA.MEM\r\n" + loading("145.03075", 0) + after_last_record + end_line);
            EXPECT_EQ(pc->standard_error(), "");
        }
    }
}

// ------------------------------------------------------------------ the exit status

// Where more than one outcome applies, the status is the first of: a code
// refused (2), no datafile (3), the radio failing (4), records refused (1).
TEST_F(Tamber, TheExitStatusIsTheFirstOfTheOutcomesThatApply)
{
    struct StatusCase {
        const char* what;
        std::string code;
        std::optional<std::string> file;  // Y767PRE.MEM's contents; none: no such file
        test::Peer radio;
        int status;
    };
    const std::string refused_and_good = datafile({record("44600000", 'F'), record("14503075", 'F')});
    const StatusCase cases[] = {
        {"a bad code, no file, no radio", "pr.", std::nullopt, test::Peer::nothing, BADCODE},
        {"a bad code and a good file", "-h", datafile({record("14503075", 'F')}), test::Peer::radio, BADCODE},
        {"no file and no radio", "pre", std::nullopt, test::Peer::nothing, NOFILE},
        {"no file", "pre", std::nullopt, test::Peer::radio, NOFILE},
        {"a refused record and no radio", "pre", refused_and_good, test::Peer::nothing, RADIOFAILED},
        {"no record and no radio", "pre", datafile({}), test::Peer::nothing, RADIOFAILED},
        {"a good file and no radio", "pre", datafile({record("14503075", 'F')}), test::Peer::nothing, RADIOFAILED},
        {"a refused record", "pre", refused_and_good, test::Peer::radio, SOMEREFUSED},
        {"no record", "pre", datafile({}), test::Peer::radio, SOMEREFUSED},
        {"a good file", "pre", datafile({record("14503075", 'F')}), test::Peer::radio, ALLLOADED},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("Y767PRE.MEM");
        if (c.file) write_file("Y767PRE.MEM", *c.file);
        EXPECT_EQ(run({c.code}, peers(c.radio)), c.status);
    }
    // A datafile that cannot be read counts as none.
    std::filesystem::remove("Y767PRE.MEM");
    std::filesystem::create_directory("Y767PRE.MEM");
    EXPECT_EQ(run({"pre"}, peers(test::Peer::nothing)), NOFILE);
}

// ------------------------------------------------------------------ prompt timing

struct TimingCase {
    const char* name;
    test::Peer radio;
    void (*fault)(sim::Faults&);
    bool prompt_is_sooner;  // else every wait runs to its time-out, as prescribed
};

const TimingCase timing_cases[] = {
    {"a radio that answers", test::Peer::radio, [](sim::Faults&) {}, true},
    {"an echo 200 ms after each command", test::Peer::radio, [](sim::Faults& f) { f.echo_delay_us = 200'000; }, true},
    {"echoes of three bytes", test::Peer::radio, [](sim::Faults& f) { f.echo_bytes = 3; }, false},
    {"no radio", test::Peer::nothing, [](sim::Faults&) {}, false},
};

TEST_F(Tamber, PromptTimingSendsTheSameBytesInTheSameOrderAndLoadsAsBefore)
{
    write_file("Y767PRO.MEM", datafile({record("14503075", 'F'), record("00703075", 'C')}));
    for (const TimingCase& c : timing_cases) {
        SCOPED_TRACE(c.name);
        struct Outcome {
            int status;
            std::string output, errors;
            std::vector<std::string> traffic;
            std::optional<sim::RadioState> radio;
            std::int64_t elapsed_ms;
        };
        const auto load = [&](bool prompt) {
            test::PcOptions options = peers(c.radio);
            options.prompt_reply_waits = prompt;
            prepare = [&c](test::HeadlessPc& p) {
                if (c.radio == test::Peer::radio) c.fault(p.radio().faults());
            };
            const int status = run({"pro"}, options);
            std::optional<sim::RadioState> radio;
            if (c.radio == test::Peer::radio) radio = pc->radio().state();
            return Outcome{status, pc->standard_output(), pc->standard_error(), pc->traffic(), radio, elapsed_ms()};
        };
        const Outcome prescribed = load(false);
        const Outcome prompt = load(true);
        EXPECT_EQ(prompt.status, prescribed.status);
        EXPECT_EQ(prompt.output, prescribed.output);
        EXPECT_EQ(prompt.errors, prescribed.errors);
        EXPECT_EQ(prompt.traffic, prescribed.traffic);
        EXPECT_EQ(prompt.radio, prescribed.radio);
        if (c.prompt_is_sooner)
            EXPECT_LT(prompt.elapsed_ms, prescribed.elapsed_ms);
        else
            EXPECT_EQ(prompt.elapsed_ms, prescribed.elapsed_ms);
    }
}

// ------------------------------------------------------------------ the command line

struct CommandLineCase {
    std::vector<std::string> arguments;
    const char* file;
    int radio_port;
};

const CommandLineCase command_line_cases[] = {
    {{"10m", "/2"}, "Y76710M.MEM", 2},
    {{"10m", "/2x"}, "Y76710M.MEM", 1},
    {{"2mr"}, "Y7672MR.MEM", 1},
    {{"abcd"}, "Y767ABC.MEM", 1},  // only three characters count
    {{"A1b"}, "Y767A1B.MEM", 1},
};

TEST_F(Tamber, TheCodeNamesTheFileAndSlashTwoPutsTheRadioOnPort2)
{
    for (const CommandLineCase& c : command_line_cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        write_file(c.file, datafile({record("14503075", 'F')}));
        EXPECT_EQ(run(c.arguments, peers(test::Peer::radio, test::Peer::radio)), ALLLOADED);
        EXPECT_NE(pc->standard_output().find(std::string("DataFile: ") + c.file + "\r\n"), std::string::npos);
        EXPECT_EQ(pc->commands_sent(c.radio_port).size(), 8u);
        EXPECT_TRUE(pc->sent(3 - c.radio_port).empty());
        std::filesystem::remove(c.file);
    }
}

TEST_F(Tamber, ACodeThatIsNotLettersOrDigitsIsRefusedBeforeAnyPortIsTouched)
{
    write_file("Y767.MEM", datafile({record("14503075", 'F')}));
    // Nor are an option, an empty code or punctuation: the message says a
    // code is letters or digits, as the datafiles' codes are (Y767.MEM is
    // there for the empty code to find).
    for (const std::string code : {"../x", "..", "a/b", "/", "a\\b", "a.b", "a b", "*", "?", "a:b", "\xC3\xA9", "\x1B[2", "",
                                   "-h", "--", "-2mr", "a-~", "2m_"}) {
        SCOPED_TRACE(testing::PrintToString(code));
        EXPECT_EQ(run({code}), BADCODE);
        EXPECT_EQ(pc->standard_output(), start_line);
        EXPECT_NE(pc->standard_error().find("\" is not a datafile code"), std::string::npos);
        EXPECT_FALSE(pc->machine().com[0]->activated());
        EXPECT_FALSE(pc->machine().com[1]->activated());
    }
    // No code at all, likewise.
    EXPECT_EQ(run({}), BADCODE);
    EXPECT_EQ(pc->standard_error(), "tamber: no datafile code given: a code is up to three letters or digits\n"
                                    "usage: tamber CODE [/2]   (2mr reads Y7672MR.MEM in the current directory)\n");
    EXPECT_FALSE(pc->machine().com[0]->activated());
    run({"\x1B[2"});
    // Said with the code as typed, where an escape cannot act on the terminal.
    EXPECT_EQ(pc->standard_error(), "tamber: \"←[2\" is not a datafile code: a code is up to three letters or digits\n"
                                    "usage: tamber CODE [/2]   (2mr reads Y7672MR.MEM in the current directory)\n");
}

}  // namespace
