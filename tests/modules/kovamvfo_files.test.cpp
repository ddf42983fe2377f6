// The datafile screens on a headless machine with the simulated radio: the
// two file menus, the memory datafile load, and the VFO database browser,
// with small datafiles written into a temporary current directory.
#include "modules/kovamvfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "modules/kovacomm_cat.h"
#include "modules/kovamenu.h"
#include "tests/support/in_directory.h"
#include "tests/support/screen_test.h"

namespace {

using test::Bytes;
using namespace test::cat;

Bytes mode_command(sim::Mode mode) { return {0, 0, 0, static_cast<std::uint8_t>(0x10 + static_cast<int>(mode)), 0x0A}; }
// The set-frequency command: the digit pairs packed, least significant first.
Bytes frequency_command(std::uint32_t freq_10hz)
{
    Bytes command;
    for (int i = 0; i < 4; ++i, freq_10hz /= 100) command.push_back(static_cast<std::uint8_t>((freq_10hz % 100 / 10) << 4 | freq_10hz % 10));
    command.push_back(0x08);
    return command;
}

constexpr std::uint8_t normal = 0x03, prompt = 0x0E, legend = 0x02, rule = 0x04, value = 0x0F;
constexpr std::uint8_t banner = 0x1E, banner_name = 0x1F, bar = 0x70, blinking_red = 0x84;
constexpr pc::KeyPair enter{13, 0x1C}, esc{27, 0x01}, end{0, 0x4F}, up{0, 0x48}, down{0, 0x50};
constexpr pc::KeyPair pgup{0, 0x49}, pgdn{0, 0x51}, left{0, 0x4B}, right{0, 0x4D}, f7{0, 0x41};

std::vector<pc::KeyPair> keys(const std::string& typed)
{
    std::vector<pc::KeyPair> pairs;
    for (const char c : typed) pairs.push_back({static_cast<std::uint8_t>(c), 0});
    return pairs;
}
std::vector<pc::KeyPair> keys(const std::string& typed, std::initializer_list<pc::KeyPair> then, const std::string& last)
{
    std::vector<pc::KeyPair> pairs = keys(typed);
    pairs.insert(pairs.end(), then);
    for (const pc::KeyPair& k : keys(last)) pairs.push_back(k);
    return pairs;
}

// Random bytes, no Ctrl-Z among them (it would end the file at once).
std::string binary_junk(unsigned seed)
{
    std::string junk;
    std::mt19937 random(seed);
    while (junk.size() < 4000)
        if (const auto b = static_cast<char>(random() % 256); b != '\x1A') junk += b;
    return junk;
}

// A record line of a memory datafile: frequency field, tone, mode letter,
// shown frequency, description.
std::string mem_record(const char* freq, char mode, const char* shown, const char* desc)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s 00 %c %7s   %s", freq, mode, shown, desc);
    return line;
}

// A record line of a VFO database: frequency field, mode letter, shown
// frequency, offset sign, description.
std::string dat_record(const char* freq, char mode, const char* shown, char sign, const char* desc)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s    %c %7s %c %s", freq, mode, shown, sign, desc);
    return line;
}

void write_file(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// Nine header lines, then the records, every line ended by CR LF.
std::string datafile(const std::vector<std::string>& records)
{
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "header line " + std::to_string(i) + "\r\n";
    for (const std::string& r : records) text += r + "\r\n";
    return text;
}

class Datafiles : public test::ScreenTest {
protected:
    sim::RadioState& radio() { return pc.radio().state(); }
    void press(const std::vector<pc::KeyPair>& pairs)
    {
        for (const pc::KeyPair& k : pairs) pc.press(k);
    }
    // A key the operator presses `ms` of virtual time from now, whatever the
    // program is doing then: how a key reaches a scan.
    void press_at(int ms, pc::KeyPair key)
    {
        pc::Machine& machine = pc.machine();
        machine.scheduler.at(machine.now_us() + ms * 1000LL, [&machine, key] { machine.keyboard.type(key); });
    }
    // The channels a load stored: those selected before a frequency was set.
    std::vector<int> channels_stored()
    {
        std::vector<int> channels;
        const std::vector<Bytes> commands = pc.commands_sent();
        for (std::size_t i = 0; i + 1 < commands.size(); ++i)
            if (commands[i][4] == 0x0A && commands[i][3] <= 9 && commands[i + 1][4] == 0x08) channels.push_back(commands[i][3]);
        return channels;
    }
    // The screen as it was when the program last waited for a key showed
    // `text` in `attribute` from (col, row).
    ::testing::AssertionResult showed(int col, int row, std::string_view text, std::uint8_t attribute) const
    {
        return test::HeadlessPc::shows(pc.screens_at_key_waits().back(), col, row, text, attribute);
    }
    // The in-place alarms sounded so far: each starts its warble at 1000 Hz.
    long alarms_sounded()
    {
        const auto& log = pc.machine().speaker.log();
        return std::count_if(log.begin(), log.end(), [](const pc::ToneSwitch& t) { return t.frequency_hz == 1000; });
    }

    test::InDirectory dir;
};

// ------------------------------------------------------------------ the file menus

using FileMenus = Datafiles;

TEST_F(FileMenus, TheMemoryDatafileMenuListsItsSeventeenFiles)
{
    EXPECT_FALSE(run(CHOOSEMEMFILE));
    const test::Cell cells[] = {
        {21, 4, "  - Load Memories from Database File -    ", normal},
        {30, 6, "Choose a Memory Datafile:", normal},
        {3, 8, "A. 10 meter FM band repeaters.", legend},
        {3, 9, "B.  2 meter FM band repeaters.", legend},
        {3, 11, "D. 70cM (B) band repeaters.", legend},
        {3, 19, "L. \"SKED\" frequencies.", legend},
        {3, 21, "N. PMS scan, SSB band: 10M thru 20M.", legend},
        {44, 8, "O. W1AW CW bulletins.", legend},
        {47, 9, "Daily: 5/8/11pm; MTWThF-10am.", legend},
        {44, 11, "P. W1AW code practice.", legend},
        {47, 12, "slow speed: MWF-9am/7pm;", legend},
        {59, 13, "TThSSn-4/10pm.", legend},
        {47, 14, "fast speed: MWF-4/10pm;", legend},
        {59, 15, "TTh-9am; TThSSn-7pm.", legend},
        {44, 17, "Q. W1AW SSB/RTTY bulletins.", legend},
        {47, 18, "SSB  Daily: 9:45pm, 12:45am.", legend},
        {47, 19, "RTTY Daily: 6/9/12pm;", legend},
        {59, 20, "MTWThF-11am.", legend},
        {29, 23, "Above times are EST & EDT.", normal},
        {5, 25, "Make selection please...", prompt},
    };
    EXPECT_TRUE(pc.shows(cells));
    for (int row = 8; row <= 22; ++row) EXPECT_TRUE(pc.shows(41, row, "\xB3", rule)) << row;
    EXPECT_EQ(pc.character(41, 7), ' ');
    EXPECT_EQ(pc.machine().console.cursor_column(), 55);  // at (56,6)
    EXPECT_EQ(pc.machine().console.cursor_row(), 5);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(FileMenus, TheVfoDatabaseMenuListsItsTenFiles)
{
    EXPECT_FALSE(run(CHOOSEVFOFILE));
    const char* const lines[] = {
        "A. 2 Meter FM voice repeaters.",
        "B. 10 Meter CW BEACON frequencies.",
        "C. International MARINE radiotelephone channels.",
        "D. 2 Meter PACKET BBS frequencies.",
        "E. International Shortwave 2.000 - 11.500 MHz.",
        "F. International Shortwave 11.600 - 28.000 MHz.",
        "G. Commercial radioteletype 2.024 - 14.565 MHz.",
        "H. Commercial radioteletype 14.568 - 19.280 MHz.",
        "I. Commercial radioteletype 19.565 - 25.337 MHz.",
        "J. International Shortwave by day of week & UTC time.",
    };
    EXPECT_TRUE(pc.shows(21, 4, "   - Load VFO<A> from Database File -     ", normal));
    EXPECT_TRUE(pc.shows(31, 7, "Choose a VFO Datafile:", normal));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(pc.shows(11, 9 + i, lines[i], legend)) << lines[i];
    EXPECT_TRUE(pc.shows(5, 25, "Make selection please...", prompt));
    EXPECT_EQ(pc.machine().console.cursor_column(), 55);  // at (56,7)
    EXPECT_EQ(pc.machine().console.cursor_row(), 6);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(FileMenus, ALetterInEitherCaseChoosesItsFileAndEscOrEndGoesBack)
{
    struct Case {
        const char* title;
        std::function<void()> menu;
        std::vector<pc::KeyPair> keys;
        const char* file;  // nullptr: back to the main menu without a file
    };
    const Case cases[] = {
        {"memory a", CHOOSEMEMFILE, keys("a"), "Y76710M.MEM"},
        {"memory D", CHOOSEMEMFILE, keys("D"), "Y76770B.MEM"},
        {"memory l", CHOOSEMEMFILE, keys("l"), "Y767SKD.MEM"},
        {"memory O", CHOOSEMEMFILE, keys("O"), "Y767WCB.MEM"},
        {"memory q", CHOOSEMEMFILE, keys("q"), "Y767WPB.MEM"},
        {"memory, other keys first", CHOOSEMEMFILE, keys("R1 z", {f7, enter}, "B"), "Y7672MR.MEM"},
        {"memory Esc", CHOOSEMEMFILE, keys("r", {esc}, ""), nullptr},
        {"memory End", CHOOSEMEMFILE, {end}, nullptr},
        {"VFO a", CHOOSEVFOFILE, keys("a"), "Y7672MR.DAT"},
        {"VFO F", CHOOSEVFOFILE, keys("F"), "Y767SWB.DAT"},
        {"VFO j", CHOOSEVFOFILE, keys("j"), "Y767UTC.DAT"},
        {"VFO, other keys first", CHOOSEVFOFILE, keys("Ko", {f7}, "c"), "Y767MCH.DAT"},
        {"VFO Esc", CHOOSEVFOFILE, {esc}, nullptr},
        {"VFO End", CHOOSEVFOFILE, {end}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.file) write_file(c.file, datafile({}));
        pc.clear_wire();
        press(c.keys);
        const bool returned = run(c.menu);
        if (!c.file) {
            EXPECT_TRUE(returned);
            EXPECT_TRUE(pc.sent().empty());
            EXPECT_TRUE(pc.shows(5, 25, "Make selection please...", prompt));  // the menu is still there
            continue;
        }
        EXPECT_FALSE(returned);  // the loaded screen waits for its key
        const std::string name = std::string(c.file) + " ";
        EXPECT_TRUE(pc.shows(27, 8, " Using Datafile ", banner));
        EXPECT_TRUE(pc.shows(43, 8, name, banner_name));
    }
}

TEST_F(FileMenus, MainMenuKeys7And8OpenThem)
{
    pc.type("7");
    pc.press(esc);
    ASSERT_TRUE(run(MAINMENU));
    EXPECT_TRUE(pc.shows(30, 6, "Choose a Memory Datafile:", normal));
    pc.type("8");
    pc.press(end);
    ASSERT_TRUE(run(MAINMENU));
    EXPECT_TRUE(pc.shows(31, 7, "Choose a VFO Datafile:", normal));
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(FileMenus, AMissingFileIsSaidInBlinkingRedAndNothingIsSent)
{
    struct Case {
        std::function<void()> menu;
        const char* what;
        const char* consequence;
    };
    const Case cases[] = {
        {CHOOSEMEMFILE, "Cannot find FT-767 memory channel data file.", "Memory channels will NOT be loaded."},
        {CHOOSEVFOFILE, "Cannot find FT-767 VFO database file.", "VFO A will NOT be loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc.type("aok");
        pc.press_enter();
        ASSERT_TRUE(run(c.menu));  // back to the main menu after Enter
        EXPECT_TRUE(pc.shows(21, 11, c.what, blinking_red));
        EXPECT_TRUE(pc.shows(21, 12, c.consequence, blinking_red));
        EXPECT_TRUE(pc.shows(21, 13, "Press return to continue.ok", blinking_red));  // the typed line echoes
        EXPECT_TRUE(pc.sent().empty());
        EXPECT_EQ(pc.machine().console.text_attribute(), normal);
    }
    // The VFO database's way out puts the frame's lower edge back.
    EXPECT_TRUE(pc.shows(1, 24, "\xC8" + std::string(78, '\xCD') + "\xBC", rule));
}

// What has a datafile's name but cannot be read is said on the screen as a
// file that is not there, and the machine keeps why, for the user after
// the run.  The open does not wait for a FIFO's writer.
TEST_F(FileMenus, WhatCannotBeReadIsSaidAsMissingAndKeptWithItsReason)
{
    struct Kind {
        const char* what;
        std::function<void(const char*)> make;
        const char* reason;
    };
    const Kind kinds[] = {
        {"a directory", [](const char* name) { std::filesystem::create_directory(name); }, "it is a directory"},
        {"a FIFO", [](const char* name) { ::mkfifo(name, 0600); }, "it is a FIFO (a named pipe), not a file"},
        {"a symbolic link loop", [](const char* name) { std::filesystem::create_symlink(name, name); }, "it is a symbolic link loop"},
    };
    struct Menu {
        std::function<void()> run;
        const char* files[3];  // keys A, B and C's
        const char* what;
    };
    const Menu menus[] = {
        {CHOOSEMEMFILE, {"Y76710M.MEM", "Y7672MR.MEM", "Y7676MR.MEM"}, "Cannot find FT-767 memory channel data file."},
        {CHOOSEVFOFILE, {"Y7672MR.DAT", "Y767BEA.DAT", "Y767MCH.DAT"}, "Cannot find FT-767 VFO database file."},
    };
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        for (const Menu& menu : menus) {
            const char* file = menu.files[k];
            SCOPED_TRACE(std::string(kinds[k].what) + " as " + file);
            kinds[k].make(file);
            pc.type(std::string(1, static_cast<char>('a' + k)));
            pc.press_enter();
            ASSERT_TRUE(run(menu.run));
            EXPECT_TRUE(pc.shows(21, 11, menu.what, blinking_red));
            EXPECT_TRUE(pc.sent().empty());
            expected.push_back("cannot read " + std::string(file) + ": " + kinds[k].reason + ".");
        }
    }
    EXPECT_EQ(pc.machine().unreadable_files(), expected);
}

// ------------------------------------------------------------------ memory datafiles

using MemoryDatafile = Datafiles;

struct Channel {
    const char* field;
    char letter;
    const char* shown;
    std::uint32_t freq_10hz;
    sim::Mode mode;
};
const Channel ten_channels[] = {
    {"14503075", 'F', "145.031", 14'503'075, sim::Mode::fm},  {"00355000", 'L', "  3.550", 355'000, sim::Mode::lsb},
    {"01425000", 'U', " 14.250", 1'425'000, sim::Mode::usb},  {"00703000", 'C', "  7.030", 703'000, sim::Mode::cw},
    {"00064000", 'A', "  0.640", 64'000, sim::Mode::am},      {"01409500", 'K', " 14.095", 1'409'500, sim::Mode::fsk},
    {"05012500", 'U', " 50.125", 5'012'500, sim::Mode::usb},  {"44600000", 'F', "446.000", 44'600'000, sim::Mode::fm},
    {"02960000", 'F', " 29.600", 2'960'000, sim::Mode::fm},   {"14652000", 'F', "146.520", 14'652'000, sim::Mode::fm},
};

TEST_F(MemoryDatafile, TenRecordsProgramTheTenChannelsAsTheyAreShown)
{
    std::vector<std::string> records;
    for (const Channel& c : ten_channels) records.push_back(mem_record(c.field, c.letter, c.shown, "a channel"));
    records.push_back(mem_record("14400000", 'U', "144.000", "an eleventh record, never read"));
    write_file("Y767SKD.MEM", datafile(records));
    const std::vector<std::string>& key_bar = pc.watch(5, 25, 14);
    pc.type("Lx");
    ASSERT_TRUE(run(CHOOSEMEMFILE));
    EXPECT_NE(std::find(key_bar.begin(), key_bar.end(), "Wait please..."), key_bar.end());

    std::vector<Bytes> expected{caton, select_vfo_a};
    std::vector<int> lengths{86, 5};
    for (std::uint8_t n = 0; n <= 9; ++n) {
        const Channel& c = ten_channels[n];
        for (const Bytes& b : {memory_channel(n), frequency_command(c.freq_10hz), mode_command(c.mode), vtom}) expected.push_back(b);
        for (const int l : {8, 5, 8, 86}) lengths.push_back(l);
    }
    expected.push_back(select_memory);
    lengths.push_back(5);
    expected.push_back(catoff);
    const std::vector<Bytes> sent = pc.commands_sent();
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(pc.reply_lengths_asked(), lengths);
    ASSERT_GE(sent.size(), 6u);  // 145.03075 MHz FM into channel 0
    EXPECT_EQ(std::vector<Bytes>(sent.begin() + 2, sent.begin() + 6),
              (std::vector<Bytes>{{0, 0, 0, 0, 0x0A}, {0x75, 0x30, 0x50, 0x14, 0x08}, {0, 0, 0, 0x14, 0x0A}, {0, 0, 0, 0x60, 0x0A}}));

    for (std::size_t n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(radio().memories[n].freq_10hz, ten_channels[n].freq_10hz);
        EXPECT_EQ(radio().memories[n].mode, ten_channels[n].mode);
    }
    EXPECT_EQ(radio().operating, sim::Operating::memory);
    EXPECT_EQ(radio().memory_number, 9);

    const test::Cell cells[] = {
        {27, 8, " Using Datafile ", banner},
        {43, 8, "Y767SKD.MEM ", banner_name},
        {6, 10, "Memory   Frequency   Tone  ", normal},
        {34, 10, "Identifier, Description, Offset, Notes", normal},
        {6, 11, std::string(70, '\xC4'), rule},
        {7, 12, "0", prompt},
        {13, 12, "145.031", prompt},
        {21, 12, "MHz.", prompt},
        {28, 12, "00", prompt},
        {34, 12, "a channel", prompt},
        {7, 21, "9", prompt},
        {13, 21, "146.520", prompt},
        {20, 23, "     Current contents of all memories.", normal},
        {11, 3, "MEMORY ", 0x1F},  // the header from the new record
        {8, 2, "146.52000 ", 0x1F},
    };
    EXPECT_TRUE(pc.shows(cells));
    for (const int col : {9, 26, 31})
        for (int row = 12; row <= 21; ++row) EXPECT_TRUE(pc.shows(col, row, "\xB3", rule)) << col << "," << row;
    EXPECT_EQ(pc.text(2, 22, 78), std::string(78, ' '));  // no eleventh row
    // The return prompt waited for the key, which is left for the main menu.
    EXPECT_TRUE(showed(5, 25, "<Return> for Main Menu...", prompt));
    EXPECT_TRUE(pc.machine().keyboard.key_waiting());
}

TEST_F(MemoryDatafile, ShortBlankAndRefusedRecordsLeaveTheirChannelsAlone)
{
    const std::vector<std::string> records = {
        mem_record("14652000", 'F', "146.520", "simplex"),
        "14694000 00 F 146.940   ab",   // 26 characters: no record
        "",                             // blank: no record
        "14676000 00 F 146.760   abc",  // 27 characters: a record
        mem_record("1450A075", 'F', "145.030", "a letter in the field"),
        mem_record("145 3075", 'F', "145.030", "a blank in the field"),
        mem_record(" 1465200", 'F', "146.520", "a blank in front: 14.652 to the radio"),
        mem_record("14520000", 'X', "145.200", "no such mode"),
        mem_record("14522000", 'f', "145.220", "a lower-case mode"),
        mem_record("14524000", 'F', "145.240", "the last"),
    };
    write_file("Y7672MR.MEM", datafile(records));
    const sim::RadioState before = radio();
    const std::vector<std::string>& alarm = pc.watch(58, 8, 17);
    pc.type("bx");
    ASSERT_TRUE(run(CHOOSEMEMFILE));

    EXPECT_EQ(channels_stored(), (std::vector<int>{0, 3, 9}));
    EXPECT_EQ(radio().memories[3].freq_10hz, 14'676'000u);
    for (const int n : {1, 2, 4, 5, 6, 7, 8}) EXPECT_EQ(radio().memories[n], before.memories[n]) << n;
    // Three frequency alarms, then two mode alarms, in the same cells.
    EXPECT_EQ(alarms_sounded(), 5);
    EXPECT_EQ(alarm, (std::vector<std::string>{std::string(17, ' '), " Frequency error ", "   Mode error    ", std::string(17, ' ')}));

    for (const int row : {13, 14}) {  // channels 1 and 2: no row
        SCOPED_TRACE(row);
        EXPECT_EQ(pc.text(2, row, 7), std::string(7, ' '));
        EXPECT_EQ(pc.text(10, row, 16), std::string(16, ' '));
        EXPECT_EQ(pc.text(32, row, 48), std::string(48, ' '));
    }
    EXPECT_TRUE(pc.shows(7, 15, "3", prompt));
    EXPECT_EQ(pc.text(34, 15, 4), "abc ");
    // Refused: the row as the file has it, and what became of its memory.
    constexpr std::uint8_t not_loaded = 0x4F;
    for (int row = 16; row <= 20; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(pc.shows(21, row, "MHz.", prompt));
        const std::string why = row <= 18 ? "Frequency error" : "Mode error";
        EXPECT_TRUE(pc.shows(34, row, why + ": memory NOT loaded." + std::string(46 - why.size() - 20, ' '), not_loaded));
    }
    EXPECT_TRUE(pc.shows(13, 18, "146.520", prompt));
    EXPECT_TRUE(pc.shows(34, 21, "the last", prompt));
}

TEST_F(MemoryDatafile, MalformedFilesLoadWhatTheyHoldAndNothingElse)
{
    const std::string r0 = mem_record("14652000", 'F', "146.520", "zero");
    const std::string r1 = mem_record("14694000", 'F', "146.940", "one");
    const std::string r2 = mem_record("14676000", 'F', "146.760", "two");
    const std::string junk = binary_junk(767);
    std::string header_lf;
    for (int i = 0; i < 9; ++i) header_lf += "header\n";
    struct Case {
        const char* title;
        std::string bytes;
        std::vector<int> channels;
        std::string description_0;  // channel 0's description as shown, when it matters
    };
    const Case cases[] = {
        {"five header lines only", "h\r\nh\r\nh\r\nh\r\nh\r\n", {}, ""},
        {"three records", datafile({r0, r1, r2}), {0, 1, 2}, "zero "},
        {"line ends LF only", header_lf + r0 + "\n" + r1 + "\n", {0, 1}, "zero "},
        {"a Ctrl-Z after two records", datafile({r0, r1}) + "\x1A" + r2 + "\r\n", {0, 1}, ""},
        // Read up to column 76; shown up to the work area's edge, not on into the next row.
        {"lines of 120 characters", datafile({r0 + std::string(120 - r0.size(), '*'), r1}), {0, 1}, "zero" + std::string(42, '*') + "\xBA"},
        {"binary junk", junk, {}, ""},
        {"binary junk after the header", datafile({r0}) + junk, {0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        write_file("Y767PAK.MEM", c.bytes);
        pc.clear_wire();
        pc.type("Jx");
        ASSERT_TRUE(run(CHOOSEMEMFILE));
        EXPECT_EQ(channels_stored(), c.channels);
        const std::vector<Bytes> sent = pc.commands_sent();
        ASSERT_GE(sent.size(), 4u);
        EXPECT_EQ(sent[1], select_vfo_a);
        EXPECT_EQ(sent[sent.size() - 2], select_memory);
        EXPECT_EQ(sent.size(), 4 + 4 * c.channels.size());
        if (!c.description_0.empty()) {
            EXPECT_EQ(pc.text(34, 12, static_cast<int>(c.description_0.size())), c.description_0);
            EXPECT_EQ(pc.text(2, 13, 5), "     ");
        }
    }
}

TEST_F(MemoryDatafile, AFailedTransactionAbandonsTheLoadKeepingTheChannelsStored)
{
    std::vector<std::string> records;
    for (const Channel& c : ten_channels) records.push_back(mem_record(c.field, c.letter, c.shown, "a channel"));
    write_file("Y767SKD.MEM", datafile(records));
    // Silent as the 15th command starts: channels 0-2 are stored, channel 3 is not.
    std::function<void()> watch = [&] {
        if (pc.sent().size() > 10 * 14) {
            pc.radio().faults().silent = true;
            return;
        }
        pc.machine().scheduler.at(pc.machine().now_us() + 1000, watch);
    };
    watch();
    pc.type("l");
    pc.press_enter();  // for the failure screen
    EXPECT_THROW(run(CHOOSEMEMFILE), OPERATIONABANDONED);
    for (std::size_t n = 0; n < 3; ++n) EXPECT_EQ(radio().memories[n].freq_10hz, ten_channels[n].freq_10hz) << n;
    EXPECT_EQ(radio().memories[3], sim::default_radio_state().memories[3]);
}

// ------------------------------------------------------------------ VFO database

class VfoDatabase : public Datafiles {
protected:
    // The database with `records` as Y767PAK.DAT, opened from the menu with
    // `then` typed after the letter, End last.
    bool browse(const std::vector<std::string>& records, const std::vector<pc::KeyPair>& then)
    {
        write_file("Y767PAK.DAT", datafile(records));
        pc.type("d");
        press(then);
        pc.press(end);
        return run(CHOOSEVFOFILE);
    }
    // A forward scan of `records` with the terminal made too small
    // `small_at_ms` after it starts, large again long after: the record
    // under way was the last, then CAT off, as after a key.
    void scan_made_too_small_at(int small_at_ms, const std::vector<std::string>& records)
    {
        write_file("Y767PAK.DAT", datafile(records));
        pc.type("d");
        pc.press(right);
        pc.pause_ms(20 * 60'000);  // End comes long after the scan stopped
        pc.press(end);
        const std::int64_t small_at_us = pc.machine().now_us() + small_at_ms * 1000LL;
        pc.resize_terminal_at(small_at_ms, 60, 20);
        pc.resize_terminal_at(10 * 60'000, 80, 25);
        press_at(30 * 60'000, end);  // what would stop a scan that went on
        ASSERT_TRUE(run(CHOOSEVFOFILE));
        EXPECT_LT(pc.wire().back().time_us, small_at_us + 6'000'000);
        EXPECT_FALSE(radio().cat_on);
    }
    // CAT on, the simplex records of three_records with these frequencies, CAT off.
    static std::vector<Bytes> records_sent(std::initializer_list<std::uint32_t> frequencies)
    {
        std::vector<Bytes> commands{caton};
        for (const std::uint32_t freq : frequencies) {
            const sim::Mode mode = freq == 703'000 ? sim::Mode::cw : sim::Mode::fm;
            for (const Bytes& command : {select_vfo_a, frequency_command(freq), mode_command(mode), aclr, check}) commands.push_back(command);
        }
        commands.push_back(catoff);
        return commands;
    }
    // The line of the list on screen row `row`, from screen column 6.
    std::string list_line(int row) { return pc.text(6, row, 69); }
};

std::string listed(int n, const char* rest)
{
    char text[80];
    std::snprintf(text, sizeof text, "%3d%-66s", n, rest);
    return text;
}

const std::vector<std::string> three_records = {
    dat_record("14694000", 'F', "146.940", '-', "2m repeater 146.940 -600 kHz"),
    dat_record("14652000", 'F', "146.520", ' ', "2m FM simplex calling"),
    dat_record("00703000", 'C', "  7.030", ' ', "40m QRP CW calling"),
};

TEST_F(VfoDatabase, APageShowsTenLinesWithTheBarOnTheFirst)
{
    write_file("Y767PAK.DAT", datafile(three_records));
    pc.type("d");
    EXPECT_FALSE(run(CHOOSEVFOFILE));
    const test::Cell cells[] = {
        {27, 8, " Using Datafile ", banner},
        {43, 8, "Y767PAK.DAT ", banner_name},
        {6, 10, "Record  Freq   Ofs  Mode   ", normal},
        {34, 10, "Identifier, Description, Notes", normal},
        {6, 11, std::string(70, '\xC4'), rule},
        {6, 12, listed(1, "   146.940   -   FM   2m repeater 146.940 -600 kHz"), bar},
        {6, 13, listed(2, "   146.520       FM   2m FM simplex calling"), prompt},
        {6, 14, listed(3, "     7.030       CW   40m QRP CW calling"), prompt},
        {6, 15, listed(4, ""), prompt},
        {6, 21, listed(10, ""), prompt},
        {1, 23, "\xC8" + std::string(31, '\xCD'), rule},  // the frame's lower edge, up from row 24
        {33, 23, " Browsing Keys ", prompt},
        {48, 23, std::string(32, '\xCD') + "\xBC", rule},
    };
    EXPECT_TRUE(test::HeadlessPc::shows(pc.screens_at_key_waits().back(), cells));
    EXPECT_TRUE(showed(1, 25, "<Page Up> ", prompt));
    EXPECT_TRUE(showed(1, 24, "<\x1B> ", prompt));
    EXPECT_EQ(pc.machine().console.cursor_column(), 4);  // column 1 of the bar's line
    EXPECT_EQ(pc.machine().console.cursor_row(), 11);
    EXPECT_EQ(DATAFILEREC, 3);
    EXPECT_TRUE(pc.sent().empty());
}

TEST_F(VfoDatabase, PagesAndTheBarWrapRoundTheHundredEntries)
{
    struct Case {
        const char* title;
        std::vector<pc::KeyPair> keys;
        Integer page, barpos;
    };
    const Case cases[] = {
        {"PgDn", {pgdn}, 1, 1},
        {"PgDn ten times", std::vector<pc::KeyPair>(10, pgdn), 0, 1},
        {"PgUp from page 0", {pgup}, 9, 10},
        {"Down from line 10 of page 9", {pgup, down}, 0, 1},
        {"Up from line 1 of page 0", {up}, 9, 10},
        {"Up from line 1 of page 1", {pgdn, up}, 0, 10},
        {"Down twice", {down, down}, 0, 3},
        {"Down, Up", {down, up}, 0, 1},
        {"P and H typed act as Down and Up", keys("PPPH"), 0, 3},
        {"other keys ignored", {keys("x")[0], keys(" ")[0], esc, f7, down}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(browse(three_records, c.keys));
        EXPECT_EQ(PAGE, c.page);
        EXPECT_EQ(BARPOS, c.barpos);
        for (int line = 1; line <= 10; ++line) {
            const int n = 10 * c.page + line, row = 11 + line;
            SCOPED_TRACE(n);
            // Records 1-3 in full, the others their numbers only.
            EXPECT_EQ(list_line(row).substr(0, 3), listed(n, "").substr(0, 3));
            EXPECT_EQ(list_line(row) == listed(n, ""), n > 3);
            EXPECT_EQ(pc.attribute(6, row), line == c.barpos ? bar : prompt);
            EXPECT_EQ(pc.attribute(8, row), line == c.barpos ? bar : prompt);
        }
        EXPECT_TRUE(pc.sent().empty());
    }
}

TEST_F(VfoDatabase, EnterSendsTheRecordUnderTheBarWithItsOffset)
{
    struct Case {
        const char* field;
        const char* shown;
        char sign;
        bool split_before;
        std::uint32_t receive, transmit;  // transmit 0: no offset
    };
    const Case cases[] = {
        {"14694000", "146.940", '-', false, 14'694'000, 14'634'000},
        {"14694000", "146.940", '-', true, 14'694'000, 14'634'000},
        {"14694000", "146.940", ' ', false, 14'694'000, 0},
        {"14694000", "146.940", ' ', true, 14'694'000, 0},
        {"14700000", "147.000", '+', false, 14'700'000, 14'760'000},
        {"02962000", " 29.620", '-', false, 2'962'000, 2'952'000},
        {"02970000", " 29.700", '+', false, 2'970'000, 2'980'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " '" + c.sign + "'" + (c.split_before ? ", split on" : ""));
        std::vector<std::string> records(4, dat_record("01425000", 'U', " 14.250", ' ', "filler"));
        records.push_back(dat_record(c.field, 'F', c.shown, c.sign, "record 5"));
        radio().split = c.split_before;
        radio().vfo_b = {705'000, sim::Mode::lsb, sim::no_tone};
        CATACTIVE();  // the held record shows the split as it is
        CATINACTIVE();
        pc.clear_wire();
        ASSERT_TRUE(browse(records, {down, down, down, down, enter}));

        std::vector<Bytes> expected{caton};
        std::vector<int> lengths{86};
        if (c.transmit) {
            for (const Bytes& b : {select_vfo_b, frequency_command(c.transmit), mode_command(sim::Mode::fm)}) expected.push_back(b);
            for (const int l : {5, 5, 8}) lengths.push_back(l);
        }
        for (const Bytes& b : {select_vfo_a, frequency_command(c.receive), mode_command(sim::Mode::fm)}) expected.push_back(b);
        for (const int l : {5, 5, 8}) lengths.push_back(l);
        if (!c.transmit) {
            expected.push_back(aclr);
            lengths.push_back(26);
        }
        if (c.transmit != 0 ? !c.split_before : c.split_before) {  // split on for an offset, off for none
            expected.push_back(splittog);
            lengths.push_back(26);
        }
        expected.push_back(check);
        expected.push_back(catoff);
        EXPECT_EQ(pc.commands_sent(), expected);
        std::vector<int> asked = pc.reply_lengths_asked();
        ASSERT_EQ(asked.size(), lengths.size() + 1);
        asked.pop_back();  // the check's wait, and the beep after it
        EXPECT_EQ(asked, lengths);

        EXPECT_EQ(radio().vfo_a, (sim::Channel{c.receive, sim::Mode::fm, sim::no_tone}));
        if (c.transmit) {
            EXPECT_EQ(radio().vfo_b, (sim::Channel{c.transmit, sim::Mode::fm, sim::no_tone}));
            EXPECT_TRUE(radio().split);
            EXPECT_TRUE(pc.shows(3, 6, "\x12 = Offset operation", legend));
        } else {
            EXPECT_EQ(radio().vfo_b, (sim::Channel{705'000, sim::Mode::lsb, sim::no_tone}));
            EXPECT_FALSE(radio().split);
            EXPECT_EQ(pc.text(3, 6, 20), std::string(20, ' '));
        }
        EXPECT_EQ(radio().operating, sim::Operating::vfo_a);
        // The record sent stands out; the header shows the new VFO A.
        EXPECT_TRUE(pc.shows(6, 16, std::string("  5   ") + c.shown, value));
        char header[16];
        std::snprintf(header, sizeof header, "%9.5f ", c.receive / 100000.0);
        EXPECT_EQ(pc.text(8, 2, 10), header);
    }
}

TEST_F(VfoDatabase, ASimplexRecordAfterARepeaterLeavesTheRadioSimplex)
{
    radio().split = false;
    CATACTIVE();
    CATINACTIVE();
    pc.clear_wire();
    ASSERT_TRUE(browse(three_records, {enter, down, enter}));  // the repeater, then the calling frequency
    const std::vector<Bytes> simplex{caton,    select_vfo_a, frequency_command(14'652'000), mode_command(sim::Mode::fm),
                                     aclr,     splittog,     check,                         catoff};
    const std::vector<Bytes> sent = pc.commands_sent();
    ASSERT_GE(sent.size(), simplex.size());
    EXPECT_EQ(std::vector<Bytes>(sent.end() - static_cast<std::ptrdiff_t>(simplex.size()), sent.end()), simplex);
    EXPECT_FALSE(radio().split);
    EXPECT_EQ(radio().vfo_a.freq_10hz, 14'652'000u);
    EXPECT_EQ(pc.text(11, 3, 8), "VFO A  \xb3");  // no split mark in the header
    EXPECT_EQ(pc.text(3, 6, 20), std::string(20, ' ')) << "the offset notice is gone";
}

TEST_F(VfoDatabase, EmptyAndRefusedRecordsSendNothingButCatOnAndOff)
{
    const std::vector<std::string> records = {
        dat_record("03500000", 'U', " 35.000", ' ', "outside the bands"),
        dat_record("1469X000", 'F', "146.9X0", ' ', "a letter in the field"),
        dat_record("14694000", 'X', "146.940", ' ', "no such mode"),
        dat_record("44900000", 'F', "449.000", '+', "transmits on 454.000"),
        dat_record("05350000", 'F', " 53.500", '+', "transmits on 54.500"),
        dat_record("        ", 'F', "       ", ' ', "no frequency: an empty record"),
    };
    const sim::RadioState before = radio();
    const std::vector<std::string>& alarm = pc.watch(58, 8, 17);
    ASSERT_TRUE(browse(records, {enter, down, enter, down, enter, down, enter, down, enter, down, enter, down, enter}));
    std::vector<Bytes> expected;
    for (int i = 0; i < 7; ++i) {
        expected.push_back(caton);
        expected.push_back(catoff);
    }
    EXPECT_EQ(pc.commands_sent(), expected);
    EXPECT_EQ(alarms_sounded(), 5);
    EXPECT_EQ(alarm, (std::vector<std::string>{std::string(17, ' '), " Frequency error ", std::string(17, ' '), " Frequency error ",
                                                std::string(17, ' '), "   Mode error    ", std::string(17, ' '), " Frequency error ",
                                                std::string(17, ' '), " Frequency error ", std::string(17, ' ')}));
    sim::RadioState after = radio();
    after.cat_on = before.cat_on;
    EXPECT_EQ(after, before);
    EXPECT_EQ(list_line(14).substr(0, 23), listed(3, "   146.940           ").substr(0, 23));  // no mode shown
}

TEST_F(VfoDatabase, AScanSendsEachRecordAsTheBarReachesItUntilAKey)
{
    const Bytes simplex_2m = frequency_command(14'652'000), cw_40m = frequency_command(703'000);
    const std::vector<Bytes> record_2{select_vfo_a, simplex_2m, mode_command(sim::Mode::fm), aclr, check};
    const std::vector<Bytes> record_3{select_vfo_a, cw_40m, mode_command(sim::Mode::cw), aclr, check};
    const std::vector<Bytes> record_1{select_vfo_b,           frequency_command(14'634'000), mode_command(sim::Mode::fm),
                                      select_vfo_a,           frequency_command(14'694'000), mode_command(sim::Mode::fm),
                                      splittog,               check};
    const auto joined = [](std::initializer_list<std::vector<Bytes>> parts) {
        std::vector<Bytes> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* title;
        pc::KeyPair scan;
        int key_after_ms;  // a key arrives then, while the scan runs
        pc::KeyPair key;
        std::vector<Bytes> commands;
        Integer page, barpos;
    };
    // A plain record takes 4.23 s to send, record 1 with its offset 5.85 s;
    // CAT on 1.74 s.  The empty entries 4 to 100 pass at once.
    const Case cases[] = {
        {"forward, round to record 1, stopped by a space", right, 12'000, {' ', 0x39},
         joined({{caton}, record_2, record_3, record_1, {catoff}}), 0, 1},
        {"reverse over page 9, stopped by Enter, which sends record 2 again", left, 8'000, enter,
         joined({{caton}, record_3, record_2, {catoff}, {caton}, record_2, {catoff}}), 0, 2},
        {"forward, stopped by Down, which moves the bar on", right, 3'000, down,
         joined({{caton}, record_2, {catoff}}), 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        radio().split = false;
        CATACTIVE();
        CATINACTIVE();
        pc.clear_wire();
        press_at(c.key_after_ms, c.key);
        ASSERT_TRUE(browse(three_records, {c.scan}));
        EXPECT_EQ(pc.commands_sent(), c.commands);
        EXPECT_EQ(PAGE, c.page);
        EXPECT_EQ(BARPOS, c.barpos);
    }
}

// CAT on takes 1.74 s, a plain record 4.23 s: a forward scan from record 1
// sends record 2 from 1.7 s, record 3 from 6 s.
TEST_F(VfoDatabase, AScanStopsWhenTheTerminalBecomesTooSmallAndNothingFollowsUntilItIsLargeAgain)
{
    scan_made_too_small_at(7'000, three_records);  // while record 3 is sent
    EXPECT_EQ(pc.commands_sent(), records_sent({14'652'000, 703'000}));
    EXPECT_EQ(BARPOS, 3);
    EXPECT_TRUE(showed(6, 14, listed(3, "     7.030       CW   40m QRP CW calling"), value));  // sent last
}

TEST_F(VfoDatabase, AScanMadeTooSmallInItsFirstRecordSendsNoOther)
{
    scan_made_too_small_at(3'000, three_records);
    EXPECT_EQ(pc.commands_sent(), records_sent({14'652'000}));
    EXPECT_EQ(BARPOS, 2);
}

TEST_F(VfoDatabase, AScanMadeTooSmallBeforeARecordThatSendsNothingSendsNoOther)
{
    std::vector<std::string> records = three_records;
    records[1] = dat_record("03500000", 'F', " 35.000", ' ', "outside the bands");
    scan_made_too_small_at(1'000, records);  // during CAT on
    EXPECT_EQ(pc.commands_sent(), records_sent({}));
    EXPECT_EQ(BARPOS, 2);
}

TEST_F(VfoDatabase, AScanOverADatabaseWithoutRecordsWaitsForAKey)
{
    ASSERT_TRUE(browse({}, {right}));  // End stops the scan, then leaves
    EXPECT_EQ(pc.commands_sent(), (std::vector<Bytes>{caton, catoff}));
}

TEST_F(VfoDatabase, LeavingPutsTheFrameBackAlsoWhenATransactionFails)
{
    const std::string lower_edge = "\xC8" + std::string(78, '\xCD') + "\xBC";
    ASSERT_TRUE(browse(three_records, {}));
    EXPECT_TRUE(pc.shows(1, 24, lower_edge, rule));
    EXPECT_TRUE(pc.shows(1, 23, "\xBA", rule));
    EXPECT_TRUE(pc.shows(80, 23, "\xBA", rule));
    EXPECT_TRUE(pc.shows(2, 23, std::string(78, ' '), 0x00));

    pc.fill_screen('#', 0x07);
    pc.radio().faults().silent = true;
    write_file("Y767PAK.DAT", datafile(three_records));
    pc.type("d");
    pc.press(enter);
    pc.press_enter();  // for the failure screen
    EXPECT_THROW(run(CHOOSEVFOFILE), OPERATIONABANDONED);
    EXPECT_TRUE(pc.shows(1, 24, lower_edge, rule));
    EXPECT_TRUE(pc.shows(1, 23, "\xBA", rule));
    EXPECT_EQ(pc.machine().console.text_attribute(), normal);
}

TEST_F(VfoDatabase, TheReaderHoldsAHundredRecordsOfSeventyCharacters)
{
    const std::string r = dat_record("14694000", 'F', "146.940", '-', "repeater");
    std::vector<std::string> hundred_twenty;
    for (int i = 1; i <= 120; ++i) hundred_twenty.push_back(dat_record("14652000", 'F', "146.520", ' ', ("record " + std::to_string(i)).c_str()));
    const std::string junk = binary_junk(8);
    std::string header_lf;
    for (int i = 0; i < 9; ++i) header_lf += "header\n";
    struct Case {
        const char* title;
        std::string bytes;
        Integer records;
        std::string first, last;  // entries 1 and `records`
    };
    const Case cases[] = {
        {"120 records", datafile(hundred_twenty), 100, hundred_twenty[0], hundred_twenty[99]},
        {"a line of 90 characters", datafile({r + std::string(90 - r.size(), '*')}), 1, r + std::string(70 - r.size(), '*'), ""},
        {"line ends LF only", header_lf + r + "\n" + r + "\n", 2, r, r},
        {"a blank line", datafile({"", r}), 2, "", r},
        {"a Ctrl-Z after one record", datafile({r}) + "\x1A" + datafile({r}), 1, r, ""},
        {"six header lines", "h\r\nh\r\nh\r\nh\r\nh\r\nh\r\n", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        write_file("Y767TTA.DAT", c.bytes);
        ASSERT_TRUE(Y767VFODATAFILE.open("Y767TTA.DAT"));
        READVFORECORDS();
        EXPECT_FALSE(Y767VFODATAFILE.is_open());
        EXPECT_EQ(DATAFILEREC, c.records);
        const auto padded = [](std::string s) { return s.append(70 - s.size(), ' '); };
        if (c.records >= 1) {
            EXPECT_EQ(MEMARRAY[1].view(), padded(c.first));
        }
        if (c.records >= 2) {
            EXPECT_EQ(MEMARRAY[c.records].view(), padded(c.last));
        }
        for (int n = c.records + 1; n <= 100; ++n) EXPECT_EQ(MEMARRAY[n].view(), std::string(32, ' ')) << n;
    }

    // Junk browsed and sent: nothing crashes, nothing reaches the radio but CAT on and off.
    write_file("Y767PAK.DAT", junk);
    pc.type("d");
    press({enter, down, enter, right});
    press_at(60'000, {' ', 0x39});
    pc.press(end);
    ASSERT_TRUE(run(CHOOSEVFOFILE));
    for (const Bytes& b : pc.commands_sent()) EXPECT_TRUE(b == caton || b == catoff);
}

class OffsetFreqSet : public test::SystemTest {};

TEST_F(OffsetFreqSet, TheTransmitFrequencyOfTheFourRepeaterBandsBoundsIncluded)
{
    struct Case {
        const char* field;
        char sign;
        std::uint32_t transmit;
    };
    const Case cases[] = {
        {"02962000", '-', 2'952'000}, {"02970000", '+', 2'980'000}, {"02950000", '-', 2'940'000},
        {"02949000", '-', 2'949'000}, {"02971000", '+', 2'971'000},  // 10 m
        {"05201000", '+', 5'301'000}, {"05400000", '-', 5'300'000}, {"05200000", '+', 5'200'000},  // 6 m
        {"14460000", '-', 14'400'000}, {"14740000", '+', 14'800'000}, {"14741000", '+', 14'741'000},  // 2 m
        {"14694000", '-', 14'634'000}, {"44200000", '+', 44'700'000}, {"45000000", '-', 44'500'000},  // 70 cm
        {"44199000", '+', 44'199'000}, {"01425000", '-', 1'425'000},  // outside: unchanged
        {"14694000", '*', 14'694'000},                                // another sign: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + c.sign);
        MEMARRAY[25] = std::string_view(dat_record(c.field, 'F', "", c.sign, ""));
        const Bytes command = frequency_command(c.transmit);
        const PString<10> expected(std::string_view(reinterpret_cast<const char*>(command.data()), 4));
        EXPECT_EQ(OFFSETFREQSET(2, 5), expected);
    }
}

}  // namespace
