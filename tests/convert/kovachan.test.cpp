// kovachan's command line, run in a directory of its own: both directions,
// the exit status a script reads, what is written and what is never
// replaced.
#include "convert/kovachan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/in_directory.h"

namespace {

const std::string repeater_list =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,Mode,Comment\r\n"
    "0,K0USA,146.940000,-,0.600000,Tone,131.8,88.5,FM,Denver\r\n"
    "1,Simplex,146.520000,,0.000000,,88.5,88.5,FM,\r\n";

struct Outcome {
    int status;
    std::string out, err;
};

class Kovachan : public ::testing::Test {
protected:
    Outcome run(const std::vector<std::string>& arguments)
    {
        std::ostringstream out, err;
        const int status = kovachan::run(arguments, "2024-05-06", out, err);
        return {status, out.str(), err.str()};
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::InDirectory dir;
};

TEST_F(Kovachan, AChannelListBecomesADatabaseAndAMemoryDatafileAndBack)
{
    test::write_file("rpt.csv", repeater_list);
    const Outcome database = run({"rpt.csv", "Y7672MR.DAT"});
    EXPECT_EQ(database.status, kovachan::all_converted);
    EXPECT_EQ(database.out, "Y7672MR.DAT: 2 channels from rpt.csv\n");
    EXPECT_EQ(database.err, "");
    EXPECT_NE(test::contents_of("Y7672MR.DAT").find("\r\n14694000    F 146.940 - K0USA T131.8 Denver\r\n"), std::string::npos);

    // A memory channel holds no offset: the radio does not get it.
    std::filesystem::create_directories("radio");
    const Outcome memory = run({"rpt.csv", "radio/Y7672MR.MEM"});
    EXPECT_EQ(memory.status, kovachan::some_reported);
    EXPECT_EQ(memory.err, "rpt.csv:2: transmits on 146.340 MHz, but a memory channel holds no offset: \"tx 146.340\" in the description\n");
    EXPECT_NE(test::contents_of("radio/Y7672MR.MEM").find("\r\n14694000 15 F 146.940   K0USA tx 146.340 Denver\r\n"), std::string::npos);

    const Outcome back = run({"radio/y7672mr.mem", "back.csv"});
    EXPECT_EQ(back.status, kovachan::all_converted);
    EXPECT_EQ(back.out, "back.csv: 2 channels from radio/y7672mr.mem\n");
    EXPECT_NE(test::contents_of("back.csv").find("\r\n0,K0USA,146.940000,-,0.600000,Tone,131.8,"), std::string::npos);
}

// A channel list as kovachan writes one: every kind of channel the radio
// holds.  A name of several words comes back whole where either datafile
// has a note after it (a tone, a transmit frequency, RX only); the others
// are one word, since a description without notes gives its first word as
// the name.
const std::string written_list =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,"
    "Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
    "0,K0USA Hill,146.940000,-,0.600000,Tone,131.8,88.5,023,NN,023,Tone->Tone,FM,5.00,,,\"Denver, CO\",,,,\r\n"
    "1,W0WYV,147.390000,+,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,,,,,\r\n"
    "2,KW1RKY Mt Wilson,442.325000,+,5.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,,linked,,,,\r\n"
    "3,W6HALF Town Net 6m,52.560000,-,0.500000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,regional pair,,,,\r\n"
    "4,DX 20m,14.195000,split,14.225000,,88.5,88.5,023,NN,023,Tone->Tone,USB,5.00,,,listen up,,,,\r\n"
    "5,Simplex 1,146.520000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,listen only,,,,\r\n"
    "6,CHU,7.850000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,AM,5.00,,,time signal,,,,\r\n"
    "7,HIGHQ,146.550000,,0.000000,Tone,74.7,88.5,023,NN,023,Tone->Tone,FM,5.00,,,,,,,\r\n"
    "8,DDK9,10.100800,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,RTTY,5.00,,,,,,,\r\n"
    "9,W1AW,7.047500,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,CW,5.00,,,,,,,\r\n";

// The lines without their first field: a database numbers its records from
// 1, a memory datafile its channels from 0.
std::vector<std::string> without_locations(const std::string& csv)
{
    std::vector<std::string> lines = test::crlf_lines(csv);
    for (std::string& line : lines) line.erase(0, line.find(','));
    return lines;
}

TEST_F(Kovachan, AChannelListComesBackThroughEitherDatafileWithEveryColumnTheRadioHolds)
{
    test::write_file("list.csv", written_list);
    // The database's sign holds only kova's offsets, a memory channel none:
    // the others are reported, as notes in the descriptions.
    for (const char* datafile : {"Y7672MR.DAT", "Y7672MR.MEM"}) {
        SCOPED_TRACE(datafile);
        EXPECT_EQ(run({"--force", "list.csv", datafile}).status, kovachan::some_reported);
        const Outcome back = run({"--force", datafile, "back.csv"});
        EXPECT_EQ(back.status, kovachan::all_converted);
        EXPECT_EQ(back.err, "");
        EXPECT_EQ(without_locations(test::contents_of("back.csv")), without_locations(written_list));
    }
}

// As a spreadsheet saves a list where the decimal point is a comma.
TEST_F(Kovachan, AChannelListSeparatedBySemicolonsIsReadWithItsDecimalCommas)
{
    test::write_file("commas.csv", repeater_list);
    test::write_file("semicolons.csv", "Location;Name;Frequency;Duplex;Offset;Tone;rToneFreq;cToneFreq;Mode;Comment\r\n"
                                       "0;K0USA;146,940000;-;0,600000;Tone;131,8;88,5;FM;Denver\r\n"
                                       "1;Simplex;146,520000;;0,000000;;88,5;88,5;FM;\r\n");
    EXPECT_EQ(run({"commas.csv", "commas.DAT"}).status, kovachan::all_converted);
    const Outcome semicolons = run({"semicolons.csv", "semicolons.DAT"});
    EXPECT_EQ(semicolons.status, kovachan::all_converted);
    EXPECT_EQ(semicolons.err, "");
    const std::vector<std::string> by_semicolons = test::crlf_lines(test::contents_of("semicolons.DAT"));
    const std::vector<std::string> by_commas = test::crlf_lines(test::contents_of("commas.DAT"));
    ASSERT_EQ(by_semicolons.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(by_semicolons.begin() + 9, by_semicolons.end()),
              std::vector<std::string>(by_commas.begin() + 9, by_commas.end()));
}

TEST_F(Kovachan, OneChannelIsOneChannel)
{
    test::write_file("one.csv", "Frequency,Mode\r\n146.520,FM\r\n");
    EXPECT_EQ(run({"one.csv", "Y7672MR.DAT"}).out, "Y7672MR.DAT: 1 channel from one.csv\n");
    EXPECT_EQ(test::crlf_lines(test::contents_of("Y7672MR.DAT"))[6], "Converted 2024-05-06 by kovachan: 1 channel.");
}

TEST_F(Kovachan, WhatWasReportedShowsInTheExitStatus)
{
    test::write_file("rpt.csv", repeater_list + "2,DCS,146.670000,-,0.600000,DTCS,88.5,88.5,FM,\r\n");
    const Outcome converted = run({"rpt.csv", "Y7672MR.DAT"});
    EXPECT_EQ(converted.status, kovachan::some_reported);
    EXPECT_EQ(converted.err, "rpt.csv:4: not converted: a DCS code (DTCS); the radio has CTCSS tones only\n");
    EXPECT_EQ(converted.out, "Y7672MR.DAT: 2 channels from rpt.csv\n");
}

TEST_F(Kovachan, AWrongCommandLineDoesNothing)
{
    test::write_file("rpt.csv", repeater_list);
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"rpt.csv"}, {"rpt.csv", "a.DAT", "b.DAT"}, {"--fast", "rpt.csv", "a.DAT"}, {"rpt.csv", "a.csv"},
        {"rpt.csv", "a.txt"}, {"Y7672MR.MEM", "a.DAT"}, {"--for-tamber", "rpt.csv", "a.DAT"},
    };
    for (const std::vector<std::string>& arguments : wrong) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const Outcome wrong_run = run(arguments);
        EXPECT_EQ(wrong_run.status, kovachan::usage_error);
        EXPECT_NE(wrong_run.err.find("usage: kovachan"), std::string::npos);
    }
    EXPECT_EQ(files(), std::vector<std::string>{"rpt.csv"});
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, kovachan::all_converted);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

TEST_F(Kovachan, NothingToConvertWritesNothing)
{
    test::write_file("empty.csv", "Location,Name,Frequency,Mode\r\n");
    test::write_file("wrong.csv", "Name,Freq,Mode\r\nx,146.52,FM\r\n");
    test::write_file("noaa.csv", "Frequency,Mode\r\n162.550,FM\r\n");
    test::write_file("Y767NONE.MEM", std::string(9, '\n') + "(channel 0 not used)\r\n");
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{"missing.csv", "out.DAT"}, "kovachan: cannot read missing.csv: no such file\n"},
        {{"missing.MEM", "out.csv"}, "kovachan: cannot read missing.MEM: no such plain file\n"},
        {{"empty.csv", "out.DAT"}, "kovachan: empty.csv holds no channel to convert: out.DAT is not written\n"},
        {{"wrong.csv", "out.DAT"}, "wrong.csv:1: the header row has no Frequency column (its names separated by commas or semicolons): this is no channel list\n"},
        {{"noaa.csv", "out.MEM"}, "noaa.csv:2: not converted: 162.550 MHz is outside the radio's bands\n"},
        {{"Y767NONE.MEM", "out.csv"}, "kovachan: Y767NONE.MEM holds no channel to convert: out.csv is not written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const Outcome nothing = run(c.arguments);
        EXPECT_EQ(nothing.status, kovachan::nothing_converted);
        EXPECT_EQ(nothing.err.substr(0, std::string(c.said).size()), c.said);
        EXPECT_EQ(nothing.out, "");
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"Y767NONE.MEM", "empty.csv", "noaa.csv", "wrong.csv"}));
}

TEST_F(Kovachan, AnExistingFileIsReplacedOnlyWithForce)
{
    test::write_file("rpt.csv", repeater_list);
    test::write_file("Y7672MR.DAT", "the operator's own database\r\n");
    const Outcome refused = run({"rpt.csv", "Y7672MR.DAT"});
    EXPECT_EQ(refused.status, kovachan::output_refused);
    EXPECT_EQ(refused.err, "kovachan: Y7672MR.DAT is there already (--force replaces it)\n");
    EXPECT_EQ(test::contents_of("Y7672MR.DAT"), "the operator's own database\r\n");

    EXPECT_EQ(run({"--force", "rpt.csv", "Y7672MR.DAT"}).status, kovachan::all_converted);
    EXPECT_EQ(test::contents_of("Y7672MR.DAT").substr(0, 34), "Y7672MR.DAT  channels from rpt.csv");
    EXPECT_EQ(files(), (std::vector<std::string>{"Y7672MR.DAT", "rpt.csv"}));

    const Outcome unwritable = run({"rpt.csv", "no/such/dir/Y7672MR.DAT"});
    EXPECT_EQ(unwritable.status, kovachan::output_refused);
    EXPECT_EQ(unwritable.err, "kovachan: no/such/dir/Y7672MR.DAT is not written: No such file or directory\n");
}

}  // namespace
