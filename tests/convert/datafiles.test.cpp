// The datafiles written from channel lists and read back: their header and
// record lines, how many they hold, tamber's 70 cm refusal; the files
// loaded through kova's own screens into the simulated radio with nothing
// refused; every sample datafile through a channel list and back unchanged;
// and the records kova refuses left out of a channel list.
#include "convert/datafiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/csv.h"
#include "convert/csv_channels.h"
#include "convert/decimal.h"
#include "modules/kovacomm_cat.h"
#include "modules/kovamvfo.h"
#include "tests/support/file_text.h"
#include "tests/support/in_directory.h"
#include "tests/support/screen_test.h"

namespace {

using kovachan::Channel;
using kovachan::DatafileKind;
using kovachan::Diagnostics;

// FM channels from 144.400 MHz up, 5 kHz apart.
std::string simplex_list(int count)
{
    std::string csv = "Frequency,Mode,Name\r\n";
    for (int n = 0; n < count; ++n) csv += kovachan::decimal_text(14440000 + 500 * n, 5) + ",FM,ch" + std::to_string(n) + "\r\n";
    return csv;
}

struct Written {
    kovachan::Datafile datafile;
    std::string report;
};

Written write(const std::string& csv, DatafileKind kind, bool for_tamber = false)
{
    Diagnostics diagnostics("t.csv");
    const std::optional<std::vector<Channel>> channels = kovachan::channels_from_csv(csv, diagnostics);
    Written written{kovachan::datafile_from_channels(channels.value(), kind, for_tamber,
                                                     {"Y7672MR.MEM", "rpt.csv", "2024-05-06"}, diagnostics),
                    {}};
    written.report = test::joined_lines(diagnostics.lines());
    return written;
}

TEST(Datafiles, NineHeaderLinesSayWhatTheFileIsAndWhereItCameFromThenTenChannelLines)
{
    const Written written = write(simplex_list(3), DatafileKind::memory);
    EXPECT_EQ(written.datafile.records, 3u);
    const std::vector<std::string> lines = test::crlf_lines(written.datafile.text);
    ASSERT_EQ(lines.size(), 19u);
    std::string without_line_ends = written.datafile.text;
    for (std::size_t end; (end = without_line_ends.find("\r\n")) != std::string::npos;) without_line_ends.erase(end, 2);
    EXPECT_EQ(without_line_ends.find_first_of("\r\n"), std::string::npos);  // CR LF only
    EXPECT_EQ(lines[0], "Y7672MR.MEM  channels from rpt.csv");
    EXPECT_EQ(lines[5], "Source: the channel list rpt.csv");
    EXPECT_EQ(lines[6], "Converted 2024-05-06 by kovachan: 3 channels.");
    EXPECT_EQ(lines[8], "FREQ10HZ TN M MHZ       DESCRIPTION");
    EXPECT_EQ(lines[9], "14440000 00 F 144.400   ch0");
    EXPECT_EQ(lines[11], "14441000 00 F 144.410   ch2");
    // The channels without a record are left as they are on the radio.
    for (int channel = 3; channel <= 9; ++channel) EXPECT_EQ(lines[static_cast<std::size_t>(9 + channel)], "(channel " + std::to_string(channel) + " not used)");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 76u) << line;
}

TEST(Datafiles, WhatDoesNotFitIsReportedFromTheFirstChannelLeftOut)
{
    const Written memory = write(simplex_list(12), DatafileKind::memory);
    EXPECT_EQ(memory.datafile.records, 10u);
    EXPECT_EQ(test::crlf_lines(memory.datafile.text).size(), 19u);
    EXPECT_EQ(memory.report, "t.csv:12: not written: a memory datafile holds 10 channels (2 from here on left out)\n");

    const Written database = write(simplex_list(103), DatafileKind::vfo_database);
    EXPECT_EQ(database.datafile.records, 100u);
    EXPECT_EQ(test::crlf_lines(database.datafile.text).size(), 109u);
    EXPECT_EQ(database.report, "t.csv:102: not written: a VFO database holds 100 channels (3 from here on left out)\n");
}

TEST(Datafiles, ForTamberA70cmChannelIsLeftOutAndTakesNoPlace)
{
    const std::string csv = "Frequency,Mode\r\n146.52,FM\r\n446.00,FM\r\n147.00,FM\r\n";
    const Written for_kova = write(csv, DatafileKind::memory);
    EXPECT_EQ(for_kova.datafile.records, 3u);
    EXPECT_EQ(for_kova.report, "kovachan: note: tamber refuses the 70 cm channels of lines 3 (it has no 70 cm module); "
                               "kova loads them.  --for-tamber leaves them out.\n");
    const Written for_tamber = write(csv, DatafileKind::memory, true);
    EXPECT_EQ(for_tamber.datafile.records, 2u);
    EXPECT_EQ(test::crlf_lines(for_tamber.datafile.text)[10], "14700000 00 F 147.000      ");
    EXPECT_EQ(for_tamber.report, "t.csv:3: not converted: tamber refuses 446.000 MHz (it has no 70 cm module)\n");
}

// A repeater directory's export with every kind of channel the radio holds.
const std::string directory_export =
    "\xEF\xBB\xBF"
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n"
    "0,K0USA,146.940000,-,0.600000,Tone,131.8,88.5,023,NN,FM,5.00,,\"Denver, CO\"\r\n"
    "1,W0WYV,147.390000,+,0.600000,Tone,131.8,88.5,023,NN,FM,5.00,,\r\n"
    "2,KW1RKY,442.325000,+,5.000000,TSQL,100.0,100.0,023,NN,FM,5.00,,\r\n"
    "3,W1TEN,29.620000,-,0.100000,,88.5,88.5,023,NN,FM,5.00,,\r\n"
    "4,W6SIX,53.150000,-,1.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n"
    "5,DX,14.195000,split,14.225000,,88.5,88.5,023,NN,USB,5.00,,\r\n"
    "6,NET,3.990000,,0.000000,,88.5,88.5,023,NN,LSB,5.00,,\r\n"
    "7,W1AW,7.047500,,0.000000,,88.5,88.5,023,NN,CW,5.00,,\r\n"
    "8,CHU,7.850000,,0.000000,,88.5,88.5,023,NN,AM,5.00,,\r\n"
    "9,DDK9,10.100800,,0.000000,,88.5,88.5,023,NN,RTTY,5.00,,\r\n"
    "10,NOAA,162.550000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n"
    "11,FUSION,145.670000,,0.000000,,88.5,88.5,023,NN,DN,5.00,,\r\n";

class ConvertedDatafiles : public test::ScreenTest {
protected:
    void SetUp() override
    {
        test::write_file("Y7672MR.MEM", write(directory_export, DatafileKind::memory).datafile.text);
        test::write_file("Y7672MR.DAT", write(directory_export, DatafileKind::vfo_database).datafile.text);
    }

    test::InDirectory dir;
};

TEST_F(ConvertedDatafiles, TheMemoryDatafileLoadsThroughKey7IntoTheTenChannels)
{
    pc.type("Bx");  // B: Y7672MR.MEM
    ASSERT_TRUE(run(CHOOSEMEMFILE));
    ASSERT_TRUE(pc.shows(27, 8, " Using Datafile ", 0x1E));
    const sim::RadioState& radio = pc.radio().state();
    const struct {
        std::uint32_t freq_10hz;
        sim::Mode mode;
    } stored[] = {
        {14694000, sim::Mode::fm}, {14739000, sim::Mode::fm}, {44232500, sim::Mode::fm}, {2962000, sim::Mode::fm},
        {5315000, sim::Mode::fm},  {1419500, sim::Mode::usb}, {399000, sim::Mode::lsb},  {704750, sim::Mode::cw},
        {785000, sim::Mode::am},   {1010080, sim::Mode::fsk},
    };
    for (std::size_t channel = 0; channel < 10; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(radio.memories[channel].freq_10hz, stored[channel].freq_10hz);
        EXPECT_EQ(radio.memories[channel].mode, stored[channel].mode);
    }
}

TEST_F(ConvertedDatafiles, EachDatabaseRecordGoesThroughKey8IntoTheVfosWithItsRepeaterOffset)
{
    pc.type("AO");  // A: Y7672MR.DAT, then End
    ASSERT_TRUE(run(CHOOSEVFOFILE));
    ASSERT_EQ(DATAFILEREC, 10);
    // The browser's first line, under the bar.
    EXPECT_TRUE(pc.shows(6, 12, "  1   146.940   -   FM   K0USA T131.8 Denver, CO", 0x70));
    const struct {
        std::uint32_t receive, transmit;  // transmit 0: no split
    } records[] = {
        {14694000, 14634000}, {14739000, 14799000}, {44232500, 44732500}, {2962000, 2952000}, {5315000, 5215000},
        {1419500, 0},         {399000, 0},          {704750, 0},          {785000, 0},        {1010080, 0},
    };
    sim::RadioState& radio = pc.radio().state();
    for (Integer n = 1; n <= DATAFILEREC; ++n) {
        SCOPED_TRACE(n);
        radio.split = false;
        radio.vfo_b = {};
        CATACTIVE();
        SENDDATRECORD(static_cast<Integer>((n - 1) / 10), static_cast<Integer>((n - 1) % 10 + 1));
        CATINACTIVE();
        EXPECT_FALSE(FREQERRORFLAG);
        const auto& expected = records[n - 1];
        EXPECT_EQ(radio.vfo_a.freq_10hz, expected.receive);
        EXPECT_EQ(radio.split, expected.transmit != 0);
        if (expected.transmit != 0) {
            EXPECT_EQ(radio.vfo_b.freq_10hz, expected.transmit);
        }
    }
}

// The sample datafiles through a channel list and back: every record line
// as it was, nothing reported.
TEST(Datafiles, EverySampleDatafileComesBackUnchangedThroughAChannelList)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KOVA_DATA_PATH)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (extension != ".MEM" && extension != ".DAT") continue;
        SCOPED_TRACE(name);
        ++files;
        const DatafileKind kind = extension == ".MEM" ? DatafileKind::memory : DatafileKind::vfo_database;
        Diagnostics diagnostics(name);
        const std::optional<std::vector<Channel>> read = kovachan::channels_from_datafile(KOVA_DATA_PATH, name, kind, diagnostics);
        ASSERT_TRUE(read);
        const std::string csv = kovachan::csv_from_channels(*read);
        const std::optional<std::vector<Channel>> channels = kovachan::channels_from_csv(csv, diagnostics);
        ASSERT_TRUE(channels);
        const std::string back = kovachan::datafile_from_channels(*channels, kind, false, {name, name + ".csv", "2024-05-06"}, diagnostics).text;

        const std::vector<std::string> original = test::crlf_lines(test::contents_of(entry.path())), converted = test::crlf_lines(back);
        EXPECT_EQ(std::vector<std::string>(converted.begin() + 9, converted.end()),
                  std::vector<std::string>(original.begin() + 9, original.end()));
        for (const std::string& line : diagnostics.lines()) EXPECT_NE(line.find("note: tamber refuses"), std::string::npos) << line;
    }
    EXPECT_EQ(files, 27);
}

// The records of a CSV text, each field whole.
std::vector<std::vector<std::string>> records_of(const std::string& csv)
{
    kovachan::StringSource source(csv);
    kovachan::CsvReader reader(source, ',');
    std::vector<std::vector<std::string>> records;
    kovachan::CsvField field;
    while (reader.next_record())
        for (records.emplace_back(); reader.next_field(field, 1000);) records.back().push_back(field.text);
    return records;
}

// The columns of a channel list by name, in the order asked for.
std::vector<std::string> columns_of(const std::string& csv, const std::vector<std::string>& names)
{
    const std::vector<std::vector<std::string>> records = records_of(csv);
    std::vector<std::string> fields;
    if (records.size() != 2) return {"not one row: " + csv};
    const std::vector<std::string>& header = records[0];
    for (const std::string& name : names) {
        const auto column = std::find(header.begin(), header.end(), name);
        fields.push_back(column == header.end() ? "no column " + name : records[1][static_cast<std::size_t>(column - header.begin())]);
    }
    return fields;
}

// What a datafile knows goes into the columns other programs read it from:
// the tone, the offset, the name and the comment.
TEST(Datafiles, ChannelListOfADatafileHasWhatItKnowsInTheToolsColumns)
{
    const std::vector<std::string> names = {"Name", "Frequency", "Duplex", "Offset", "Tone", "rToneFreq", "Mode", "Comment"};
    const struct {
        DatafileKind kind;
        const char* record;
        std::vector<std::string> columns;
    } cases[] = {
        {DatafileKind::memory, "14694000 15 F 146.940   K0USA tx 146.340 Denver, \"CO\"",
         {"K0USA", "146.940000", "-", "0.600000", "Tone", "131.8", "FM", "Denver, \"CO\""}},
        {DatafileKind::memory, "00704750 00 C  7.0475   W1AW", {"W1AW", "7.047500", "", "0.000000", "", "88.5", "CW", ""}},
        {DatafileKind::memory, "01419500 00 U 14.1950   split 14.225 DX, listen up",
         {"", "14.195000", "split", "14.225000", "", "88.5", "USB", "DX, listen up"}},
        {DatafileKind::vfo_database, "14739000    F 147.390 + W0WYV T100.0 Lakewood",
         {"W0WYV", "147.390000", "+", "0.600000", "Tone", "100.0", "FM", "Lakewood"}},
        {DatafileKind::vfo_database, "05256000    F 52.5600   W6HALF tx 52.060",
         {"W6HALF", "52.560000", "-", "0.500000", "", "88.5", "FM", ""}},
        {DatafileKind::vfo_database, "14652000    F 146.520   WX RX only T88.5 listen",
         {"WX", "146.520000", "off", "0.000000", "Tone", "88.5", "FM", "listen"}},
        // A description written by hand: its first word is the name.
        {DatafileKind::vfo_database, "00500000    A  5.0000   WWV time signal, tx 15.0",
         {"WWV", "5.000000", "", "0.000000", "", "88.5", "AM", "time signal, tx 15.0"}},
        // The sign gives the offset: a note of another stays in the comment.
        {DatafileKind::vfo_database, "14694000    F 146.940 - K0USA tx 147.940",
         {"K0USA", "146.940000", "-", "0.600000", "", "88.5", "FM", "tx 147.940"}},
        // A note that reaches the end of a full field may have been cut.
        {DatafileKind::vfo_database, "14694000    F 146.940   K0USA/R-DENVER-METRO-LINKED-SYSTEMS tx 146.3",
         {"K0USA/R-DENVER-METRO-LINKED-SYSTEMS", "146.940000", "", "0.000000", "", "88.5", "FM", "tx 146.3"}},
        // A name of several words: it ends where the notes written after it begin.
        {DatafileKind::vfo_database, "14694000    F 146.940 - W1ABC Hill T100.0 Downtown",
         {"W1ABC Hill", "146.940000", "-", "0.600000", "Tone", "100.0", "FM", "Downtown"}},
        {DatafileKind::vfo_database, "14652000    F 146.520   Simplex 1 RX only",
         {"Simplex 1", "146.520000", "off", "0.000000", "", "88.5", "FM", ""}},
        {DatafileKind::vfo_database, "14652000    F 146.520   Town Net 2m T100.0 RX only Sunday net",
         {"Town Net 2m", "146.520000", "off", "0.000000", "Tone", "100.0", "FM", "Sunday net"}},
        {DatafileKind::memory, "14694000 00 F 146.940   W1ABC Hill tx 146.340 Downtown",
         {"W1ABC Hill", "146.940000", "-", "0.600000", "", "88.5", "FM", "Downtown"}},
        // Past the first word a note counts only as written, never prose
        // that looks like one; the sample datafiles' own notes are prose.
        {DatafileKind::vfo_database, "14694000    F 146.940   Net Group T100 tx 146.34",
         {"Net", "146.940000", "", "0.000000", "", "88.5", "FM", "Group T100 tx 146.34"}},
        {DatafileKind::memory, "14694000 00 F 146.940   2m repeater 146.94 -600, input 146.34",
         {"2m", "146.940000", "", "0.000000", "", "88.5", "FM", "repeater 146.94 -600, input 146.34"}},
    };
    test::InDirectory dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const char* name = c.kind == DatafileKind::memory ? "Y767TST.MEM" : "Y767TST.DAT";
        test::write_file(name, std::string(9, '\n') + c.record + "\r\n");
        Diagnostics diagnostics(name);
        const std::optional<std::vector<Channel>> channels = kovachan::channels_from_datafile(".", name, c.kind, diagnostics);
        ASSERT_TRUE(channels);
        EXPECT_EQ(columns_of(kovachan::csv_from_channels(*channels), names), c.columns);
        EXPECT_EQ(diagnostics.lines(), std::vector<std::string>{});
    }
}

// A name too long for the field is shortened so that the notes after it
// end before the field does: a word that runs to the field's end reads as
// one that may have been cut there.
TEST(Datafiles, TheNotesAfterANameThatFillsTheFieldAreReadBack)
{
    const std::string name(60, 'N');
    const std::string csv = "Name,Frequency,Duplex,Offset,Tone,rToneFreq,Mode\r\n" + name +
                            ",146.940000,-,0.600000,Tone,100.0,FM\r\n" + name + ",146.520000,off,0,,,FM\r\n";
    test::InDirectory dir;
    for (const auto& [kind, file] : {std::pair{DatafileKind::memory, "Y767TST.MEM"}, {DatafileKind::vfo_database, "Y767TST.DAT"}}) {
        SCOPED_TRACE(file);
        test::write_file(file, write(csv, kind).datafile.text);
        Diagnostics diagnostics(file);
        const std::optional<std::vector<Channel>> channels = kovachan::channels_from_datafile(".", file, kind, diagnostics);
        ASSERT_TRUE(channels);
        ASSERT_EQ(channels->size(), 2u);
        const Channel &repeater = (*channels)[0], &listen = (*channels)[1];
        EXPECT_EQ(repeater.tone, 7);  // 100.0 Hz
        EXPECT_EQ(repeater.duplex, kovachan::Duplex::minus);
        EXPECT_EQ(repeater.transmit_10hz, 14634000);
        EXPECT_EQ(listen.duplex, kovachan::Duplex::off);
        EXPECT_EQ(repeater.name, name.substr(0, repeater.name.size()));
    }
}

TEST(Datafiles, RecordsKovaRefusesAreReportedWithTheirLinesAndLeftOut)
{
    test::InDirectory dir;
    const std::string header(9, '\n');
    test::write_file("Y767BAD.MEM", header + "14694000 00 F 146.940   fine\r\n"
                                       "16255000 00 F 162.550   outside the bands\r\n"
                                       "1469400x 00 F 146.94x   not a number\r\n"
                                       "14694000 00 X 146.940   no such mode letter\r\n"
                                       "14694000 99 F 146.940   no such tone\r\n");
    test::write_file("Y767BAD.DAT", header + "14694000    F 146.940 - fine\r\n"
                                       "\r\n"
                                       "01419500    U 14.1950 + no offset at 14.195 MHz\r\n"
                                       "14694000    F 146.940 * no such sign\r\n");
    Diagnostics memory("Y767BAD.MEM");
    EXPECT_EQ(kovachan::channels_from_datafile(".", "Y767BAD.MEM", DatafileKind::memory, memory)->size(), 2u);
    EXPECT_EQ(test::joined_lines(memory.lines()), "Y767BAD.MEM:11: not converted: kova refuses the frequency field \"16255000\"\n"
                                      "Y767BAD.MEM:12: not converted: kova refuses the frequency field \"1469400x\"\n"
                                      "Y767BAD.MEM:13: not converted: kova refuses the mode letter \"X\"\n"
                                      "Y767BAD.MEM:14: tone \"99\" is none of the 42 tone numbers: left out\n");

    Diagnostics database("Y767BAD.DAT");
    const std::optional<std::vector<Channel>> records = kovachan::channels_from_datafile(".", "Y767BAD.DAT", DatafileKind::vfo_database, database);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].duplex, kovachan::Duplex::minus);
    EXPECT_EQ((*records)[0].transmit_10hz, 14634000);
    EXPECT_EQ((*records)[1].location, 3);
    EXPECT_EQ((*records)[1].duplex, kovachan::Duplex::none);
    EXPECT_EQ(test::joined_lines(database.lines()),
              "Y767BAD.DAT:12: offset sign \"+\" gives no offset here: kova transmits on the receive frequency; converted without an offset\n"
              "Y767BAD.DAT:13: offset sign \"*\" gives no offset here: kova transmits on the receive frequency; converted without an offset\n");
    EXPECT_FALSE(kovachan::channels_from_datafile(".", "Y767NOT.DAT", DatafileKind::vfo_database, database));
}

}  // namespace
