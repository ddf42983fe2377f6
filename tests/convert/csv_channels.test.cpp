// Channel lists into record lines: a table of rows, each with the record
// line it becomes in a memory datafile and in a VFO database and what is
// reported; then the header's columns and the rows that are no channel.
#include "convert/csv_channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "convert/csv.h"
#include "convert/datafiles.h"
#include "tests/support/file_text.h"

namespace {

using kovachan::Channel;
using kovachan::DatafileKind;
using kovachan::Diagnostics;

constexpr const char* tools_header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,"
    "Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

struct Converted {
    std::vector<std::string> records;  // the lines after the header
    std::string report;
};

Converted convert(const std::string& csv, DatafileKind kind, bool for_tamber = false)
{
    Diagnostics diagnostics("t.csv");
    Converted converted;
    const std::optional<std::vector<Channel>> channels = kovachan::channels_from_csv(csv, diagnostics);
    if (channels) {
        const std::vector<std::string> lines = test::crlf_lines(
            kovachan::datafile_from_channels(*channels, kind, for_tamber, {"T.DAT", "t.csv", "2024-05-06"}, diagnostics).text);
        converted.records.assign(lines.begin() + 9, lines.end());
    }
    converted.report = test::joined_lines(diagnostics.lines());
    return converted;
}

struct RowCase {
    // The row's fields.
    const char *name, *frequency, *duplex, *offset, *tone, *rtone, *ctone, *cross, *mode, *comment;
    // Its record lines, or nullptr when it is not converted; and the reports
    // of each conversion.
    const char *memory, *database;
    const char *memory_report, *database_report;
};

const RowCase row_cases[] = {
    // Repeaters with kova's offset of their band: the sign in a database.  A
    // memory channel holds no offset: the radio does not get it, which is
    // reported.
    {"K0USA", "146.940000", "-", "0.600000", "Tone", "131.8", "88.5", "Tone->Tone", "FM", "Denver",
     "14694000 15 F 146.940   K0USA tx 146.340 Denver", "14694000    F 146.940 - K0USA T131.8 Denver", "t.csv:2: transmits on 146.340 MHz, but a memory channel holds no offset: \"tx 146.340\" in the description\n", ""},
    {"K0BOY", "145.450000", "-", "0.600000", "TSQL", "88.5", "100.0", "Tone->Tone", "NFM", "",
     "14545000 07 F 145.450   K0BOY tx 144.850", "14545000    F 145.450 - K0BOY T100.0", "t.csv:2: transmits on 144.850 MHz, but a memory channel holds no offset: \"tx 144.850\" in the description\n", ""},
    {"W1TEN", "29.620000", "-", "0.100000", "", "88.5", "88.5", "", "FM", "",
     "02962000 00 F 29.6200   W1TEN tx 29.520", "02962000    F 29.6200 - W1TEN", "t.csv:2: transmits on 29.520 MHz, but a memory channel holds no offset: \"tx 29.520\" in the description\n", ""},
    {"W6SIX", "53.150000", "-", "1.000000", "", "88.5", "88.5", "", "FM", "",
     "05315000 00 F 53.1500   W6SIX tx 52.150", "05315000    F 53.1500 - W6SIX", "t.csv:2: transmits on 52.150 MHz, but a memory channel holds no offset: \"tx 52.150\" in the description\n", ""},
    {"KW1RKY", "442.325000", "+", "5.000000", "Tone", "100.0", "88.5", "", "FM", "",
     "44232500 07 F 442.325   KW1RKY tx 447.325", "44232500    F 442.325 + KW1RKY T100.0",
     "t.csv:2: transmits on 447.325 MHz, but a memory channel holds no offset: \"tx 447.325\" in the description\n"
     "kovachan: note: tamber refuses the 70 cm channels of lines 2 (it has no 70 cm module); kova loads them.  "
     "--for-tamber leaves them out.\n", ""},
    {"", "146.940000", "split", "146.340000", "", "88.5", "88.5", "", "FM", "split as kova's offset",
     "14694000 00 F 146.940   split 146.340 split as kova's offset", "14694000    F 146.940 - split as kova's offset",
     "t.csv:2: transmits on 146.340 MHz, but a memory channel holds no offset: \"split 146.340\" in the description\n", ""},
    // What the sign cannot say goes into the description.
    {"W6HALF", "52.560000", "-", "0.500000", "", "88.5", "88.5", "", "FM", "",
     "05256000 00 F 52.5600   W6HALF tx 52.060", "05256000    F 52.5600   W6HALF tx 52.060", "t.csv:2: transmits on 52.060 MHz, but a memory channel holds no offset: \"tx 52.060\" in the description\n",
     "t.csv:2: transmits on 52.060 MHz, but kova's offset here is 1.000 MHz: no offset sign, \"tx 52.060\" in the description\n"},
    {"DX", "14.195000", "split", "14.225000", "", "88.5", "88.5", "", "USB", "listen up",
     "01419500 00 U 14.1950   DX split 14.225 listen up", "01419500    U 14.1950   DX split 14.225 listen up",
     "t.csv:2: transmits on 14.225 MHz, but a memory channel holds no offset: \"split 14.225\" in the description\n",
     "t.csv:2: transmits on 14.225 MHz, but kova has no repeater offset at 14.195 MHz: no offset sign, \"split 14.225\" in "
     "the description\n"},
    {"EDGE", "53.990000", "+", "1.000000", "", "88.5", "88.5", "", "FM", "",
     "05399000 00 F 53.9900   EDGE tx 54.990", "05399000    F 53.9900   EDGE tx 54.990", "t.csv:2: transmits on 54.990 MHz, but a memory channel holds no offset: \"tx 54.990\" in the description\n",
     "t.csv:2: transmits on 54.990 MHz, outside the radio's bands: no offset sign, \"tx 54.990\" in the description\n"},
    {"WX", "146.520000", "off", "0.000000", "", "88.5", "88.5", "", "FM", "listen only",
     "14652000 00 F 146.520   WX RX only listen only", "14652000    F 146.520   WX RX only listen only", "", ""},
    // Modes and tones.
    {"40m net", "7.200000", "", "0.000000", "", "88.5", "88.5", "", "LSB", "",
     "00720000 00 L  7.2000   40m net", "00720000    L  7.2000   40m net", "", ""},
    {"CHU", "3.330000", "", "0.000000", "", "88.5", "88.5", "", "nam", "",
     "00333000 00 A  3.3300   CHU", "00333000    A  3.3300   CHU", "", ""},
    {"W1AW", "7.047500", "", "0.000000", "", "88.5", "88.5", "", "CWR", "",
     "00704750 00 C  7.0475   W1AW", "00704750    C  7.0475   W1AW", "", ""},
    {"DDK9", "10.100800", "", "0.000000", "", "88.5", "88.5", "", "RTTY", "",
     "01010080 00 K 10.1008   DDK9", "01010080    K 10.1008   DDK9", "", ""},
    {"HIGHQ", "146.520000", "", "0.000000", "Tone", "74.7", "88.5", "", "FM", "",
     "14652000 36 F 146.520   HIGHQ", "14652000    F 146.520   HIGHQ T74.7", "", ""},
    {"CROSS", "146.520000", "", "0.000000", "Cross", "88.5", "100.0", "Tone->Tone", "FM", "",
     "14652000 05 F 146.520   CROSS", "14652000    F 146.520   CROSS T88.5", "", ""},
    {"LISTEN", "146.520000", "", "0.000000", "Cross", "88.5", "100.0", "->Tone", "FM", "",
     "14652000 00 F 146.520   LISTEN", "14652000    F 146.520   LISTEN", "", ""},
    {"ODDTONE", "146.520000", "", "0.000000", "Tone", "69.3", "88.5", "", "FM", "",
     "14652000 00 F 146.520   ODDTONE", "14652000    F 146.520   ODDTONE",
     "t.csv:2: tone \"69.3\" Hz is none of the radio's 42 CTCSS tones: left out\n",
     "t.csv:2: tone \"69.3\" Hz is none of the radio's 42 CTCSS tones: left out\n"},
    // A word of the name in a note's written form: the database's own tone
    // note comes after it, and the way back would take the name's.
    {"Net T100.0 Group", "146.520000", "", "0.000000", "Tone", "88.5", "88.5", "", "FM", "",
     "14652000 05 F 146.520   Net T100.0 Group", "14652000    F 146.520   Net T100.0 Group T88.5", "",
     "t.csv:2: the description \"Net T100.0 Group T88.5\" reads back with another tone or offset: a word of the name or "
     "comment looks like a note (T, tx, split, RX only)\n"},
    // Finer than 10 Hz, a line too short for a record, a description too long.
    {"FINE", "146.9400051", "", "0.000000", "", "88.5", "88.5", "", "FM", "",
     "14694001 00 F 146.940   FINE", "14694001    F 146.940   FINE",
     "t.csv:2: frequency 146.9400051 MHz rounded to 146.94001 (the radio tunes in 10 Hz steps)\n",
     "t.csv:2: frequency 146.9400051 MHz rounded to 146.94001 (the radio tunes in 10 Hz steps)\n"},
    {"", "146.520000", "", "0.000000", "", "88.5", "88.5", "", "FM", "",
     "14652000 00 F 146.520      ", "14652000    F 146.520", "", ""},
    {"Z\xC3\xBCrich", "146.520000", "", "0.000000", "", "88.5", "88.5", "", "FM",
     "a description that goes on and on, past what either datafile shows of it",
     "14652000 00 F 146.520   Z\x81rich a description that goes on and on, past wha",
     "14652000    F 146.520   Z\x81rich a description that goes on and on, pa", "", ""},
    // What the radio cannot hold.
    {"NOAA", "162.550000", "", "0.000000", "", "88.5", "88.5", "", "FM", "", nullptr, nullptr,
     "t.csv:2: not converted: 162.550 MHz is outside the radio's bands\n",
     "t.csv:2: not converted: 162.550 MHz is outside the radio's bands\n"},
    {"70A", "435.000000", "", "0.000000", "", "88.5", "88.5", "", "FM", "", nullptr, nullptr,
     "t.csv:2: not converted: 435.000 MHz is outside the radio's bands\n",
     "t.csv:2: not converted: 435.000 MHz is outside the radio's bands\n"},
    {"DSTAR", "145.670000", "", "0.000000", "", "88.5", "88.5", "", "DV", "", nullptr, nullptr,
     "t.csv:2: not converted: mode DV is digital; the radio has LSB USB CW AM FM FSK\n",
     "t.csv:2: not converted: mode DV is digital; the radio has LSB USB CW AM FM FSK\n"},
    {"BCAST", "29.000000", "", "0.000000", "", "88.5", "88.5", "", "WFM", "", nullptr, nullptr,
     "t.csv:2: not converted: mode WFM is wide FM; the radio's FM is narrow\n",
     "t.csv:2: not converted: mode WFM is wide FM; the radio's FM is narrow\n"},
    {"DCS", "146.670000", "-", "0.600000", "DTCS", "88.5", "88.5", "", "FM", "", nullptr, nullptr,
     "t.csv:2: not converted: a DCS code (DTCS); the radio has CTCSS tones only\n",
     "t.csv:2: not converted: a DCS code (DTCS); the radio has CTCSS tones only\n"},
    {"XDCS", "146.670000", "", "0.000000", "Cross", "88.5", "88.5", "Tone->DTCS", "FM", "", nullptr, nullptr,
     "t.csv:2: not converted: a DCS code (Cross Tone->DTCS); the radio has CTCSS tones only\n",
     "t.csv:2: not converted: a DCS code (Cross Tone->DTCS); the radio has CTCSS tones only\n"},
    {"HUGE", "1234567.000", "", "0.000000", "", "88.5", "88.5", "", "FM", "", nullptr, nullptr,
     "t.csv:2: not converted: 1234567.000 MHz is outside the radio's bands\n",
     "t.csv:2: not converted: 1234567.000 MHz is outside the radio's bands\n"},
    {"NOFREQ", "146,52", "", "0.000000", "", "88.5", "88.5", "", "FM", "", nullptr, nullptr,
     "t.csv:2: not converted: frequency \"146,52\" is not in MHz\n", "t.csv:2: not converted: frequency \"146,52\" is not in MHz\n"},
};

std::ostream& operator<<(std::ostream& os, const RowCase& c)
{
    return os << c.name << " " << c.frequency << " " << c.duplex << c.offset << " " << c.tone << " " << c.mode;
}

class RowsIntoRecords : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowsIntoRecords, EachRowBecomesItsRecordLineOrIsReported)
{
    const RowCase& c = GetParam();
    const std::string csv = std::string(tools_header) +
                            kovachan::csv_record({"1", c.name, c.frequency, c.duplex, c.offset, c.tone, c.rtone, c.ctone, "023",
                                                  "NN", "023", c.cross, c.mode, "5.00", "", "5.0W", c.comment, "", "", "", ""});
    const Converted memory = convert(csv, DatafileKind::memory);
    const Converted database = convert(csv, DatafileKind::vfo_database);
    ASSERT_EQ(memory.records.size(), 10u);
    EXPECT_EQ(memory.records[0], c.memory ? c.memory : "(channel 0 not used)");
    EXPECT_EQ(memory.report, c.memory_report);
    EXPECT_EQ(database.records, c.database ? std::vector<std::string>{c.database} : std::vector<std::string>{});
    EXPECT_EQ(database.report, c.database_report);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowsIntoRecords, ::testing::ValuesIn(row_cases));

TEST(ChannelList, ColumnsAreFoundByNameInAnyOrderAndCaseTheOthersIgnored)
{
    const Converted converted = convert(" mode ,Extra,COMMENT,frequency\r\nUSB,ignored,20m net,14.300\r\n", DatafileKind::vfo_database);
    EXPECT_EQ(converted.records, std::vector<std::string>{"01430000    U 14.3000   20m net"});
    EXPECT_EQ(converted.report, "");
}

TEST(ChannelList, WhatIsNoChannelListIsReportedWithTheColumnOrLineAtFault)
{
    const struct {
        const char* csv;
        const char* report;
    } cases[] = {
        {"Location,Name,Frequency,Duplex\r\n1,x,146.52,\r\n", "t.csv:1: the header row has no Mode column (its names separated by commas or semicolons): this is no channel list\n"},
        {"Name,Mode\r\nx,FM\r\n", "t.csv:1: the header row has no Frequency column (its names separated by commas or semicolons): this is no channel list\n"},
        {"Frequency,Mode,Comment\r\n146.52,FM,ok\r\n146.94,FM,\"never closed\r\n147.00,FM,x\r\n",
         "t.csv:3: a quote opened here is never closed: the rest of the file would be one field\n"},
        {"\xEF\xBB\xBF\r\n\r\n", "kovachan: no header row: this is no channel list\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        Diagnostics diagnostics("t.csv");
        EXPECT_FALSE(kovachan::channels_from_csv(c.csv, diagnostics));
        EXPECT_EQ(test::joined_lines(diagnostics.lines()), c.report);
    }
}

// An export as a spreadsheet leaves it: a byte-order mark, CR LF, blank
// lines and rows of empty fields, quoted fields with commas, quotes and line
// ends, a row cut short and one with a field too many.
TEST(ChannelList, RowsAreReadPastBlankLinesAndQuotesWithTheirOwnLineNumbers)
{
    const std::string csv =
        "\xEF\xBB\xBF" "Frequency,Mode,Comment\r\n"
        "\r\n"
        "146.52,FM,\"simplex, \"\"national\"\" calling\"\r\n"
        ",,\r\n"
        "146.94,FM,\"two\r\nlines\"\r\n"
        "147.00,FM\r\n"
        "147.03,FM,x,y\r\n"
        "147.06,FM,trailing empty fields,,\r\n"
        "bad,FM,x\r\n";
    const Converted converted = convert(csv, DatafileKind::vfo_database);
    EXPECT_EQ(converted.records, (std::vector<std::string>{"14652000    F 146.520   simplex, \"national\" calling",
                                                          "14694000    F 146.940   two  lines",
                                                          "14706000    F 147.060   trailing empty fields"}));
    EXPECT_EQ(converted.report, "t.csv:7: not converted: 2 fields where the header row has 3\n"
                                "t.csv:8: not converted: 4 fields where the header row has 3\n"
                                "t.csv:10: not converted: frequency \"bad\" is not in MHz\n");
}

// A field is kept to ChannelListReader::field_limit bytes: a longer number
// is no number, and of a longer text the datafile has its beginning.
TEST(ChannelList, AFieldPastTheLimitIsReadAsItsBeginning)
{
    const std::size_t limit = kovachan::ChannelListReader::field_limit;
    const std::string csv = "Frequency" + std::string(limit, ' ') + ",Mode,Comment\r\n"
                            "146.52" + std::string(limit, ' ') + "x,FM,\r\n"
                            "146.52,FM,\"" + std::string(2 * limit, 'c') + "\"\r\n"
                            "146.55,FM," + std::string(limit, ' ') + "after the blanks\r\n";
    const Converted converted = convert(csv, DatafileKind::vfo_database);
    EXPECT_EQ(converted.records, (std::vector<std::string>{"14652000    F 146.520   " + std::string(44, 'c'),
                                                          "14655000    F 146.550   after the blanks"}));
    EXPECT_EQ(converted.report, "t.csv:2: not converted: frequency \"146.52...\" is not in MHz\n");
}

// The reports are told as the rows are read: those of a row before the
// rows after it are read, the channels past what the datafile holds at the
// first of them.  A list of any length holds no more than a row's reports.
TEST(ChannelList, ReportsAreToldAsTheListIsRead)
{
    // A list handed out in small pieces, which notes what was told when each
    // reading of it came to its last piece.
    class Watched : public kovachan::TextSource {
    public:
        Watched(std::string text, const std::ostringstream& told) : text_(std::move(text)), told_(told) {}
        void rewind() override { position_ = 0; }
        std::size_t read(char* buffer, std::size_t size) override
        {
            const std::size_t n = std::min<std::size_t>({size, 64, text_.size() - position_});
            text_.copy(buffer, n, position_);
            position_ += n;
            if (n != 0 && position_ == text_.size()) told_at_end.push_back(told_.str());
            return n;
        }
        std::vector<std::string> told_at_end;

    private:
        std::string text_;
        const std::ostringstream& told_;
        std::size_t position_ = 0;
    };

    std::string csv = "Frequency,Mode\r\n162.55,FM\r\n";
    for (int n = 0; n < 120; ++n) csv += "146.52,FM\r\n";
    csv += "146.52,DV\r\n";
    std::ostringstream told;
    Watched list(csv, told);
    Diagnostics diagnostics("t.csv", &told);
    const std::optional<kovachan::Datafile> datafile = kovachan::datafile_from_list(
        list, DatafileKind::vfo_database, false, {"T.DAT", "t.csv", "2024-05-06"}, diagnostics);
    diagnostics.finish();
    ASSERT_TRUE(datafile);
    EXPECT_EQ(datafile->records, 100u);
    const std::string first = "t.csv:2: not converted: 162.550 MHz is outside the radio's bands\n",
                      left_out = "t.csv:103: not written: a VFO database holds 100 channels (20 from here on left out)\n";
    EXPECT_EQ(told.str(), first + left_out + "t.csv:123: not converted: mode DV is digital; the radio has LSB USB CW AM FM FSK\n");
    // The separator's reading, the counting one, and the one that tells.
    ASSERT_EQ(list.told_at_end.size(), 3u);
    EXPECT_EQ(list.told_at_end[1], "");
    EXPECT_EQ(list.told_at_end[2], first + left_out);
}

}  // namespace
