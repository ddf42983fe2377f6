// The sample datafiles in data/, read where they are with the program's own
// readers: every record well-formed and inside the band limits of the
// control program's settings (or refused on purpose, as the file's header
// says), and each file of the menus loaded through its screen into the
// simulated radio, which then holds what the file says (a line too short to
// be a record leaves its channel as it was).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/kovacomm_cat.h"
#include "modules/kovamvfo.h"
#include "modules/kovautil.h"
#include "tests/support/in_directory.h"
#include "tests/support/screen_test.h"

namespace {

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// What is wrong with a record's frequency field, mode letter and shown
// frequency; empty when nothing is.  The band check is made with the
// program's settings; a refusal passes when a header line says that this
// record (by its shown frequency) is refused.
std::string fault_of(std::string_view field, Char mode, std::string_view shown, const std::vector<std::string>& header)
{
    if (field.size() != 8 || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "the frequency field \"" + std::string(field) + "\" is not 8 digits";
    Byte param = 0;
    if (!MODEPARAM(mode, param)) return std::string("the mode letter '") + static_cast<char>(mode) + "' is none of L U C A F K";

    const std::string text = trimmed(shown);
    const auto point = text.find('.');
    const bool number = !text.empty() && std::count(text.begin(), text.end(), '.') <= 1 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    if (!number) return "the shown frequency \"" + std::string(shown) + "\" is not a number";
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    const Real mhz = FIELDFREQ(PString<10>(field));
    // Rounded or cut to the decimals shown.
    if (std::abs(std::strtod(text.c_str(), nullptr) - mhz) >= std::pow(10.0, -decimals) - 1e-9)
        return "the shown frequency \"" + std::string(shown) + "\" is not the field's " + std::string(field);

    CHECKFREQ(mhz);
    if (FREQERRORFLAG) {
        const bool said = std::any_of(header.begin(), header.end(), [&](const std::string& line) {
            std::string lower = line;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return lower.find("refused") != std::string::npos && line.find(text) != std::string::npos;
        });
        if (!said) return "the band check refuses " + std::string(field);
    }
    return {};
}

class SampleDatafiles : public test::ScreenTest {
protected:
    // The names in data/ that end with `extension`, in order.
    static std::vector<std::string> files(const std::string& extension)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> header_of(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; lines.size() < 9 && std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::InDirectory dir{KOVA_DATA_PATH};
};

TEST_F(SampleDatafiles, EveryMemoryDatafileHoldsTenWellFormedRecordsInsideTheBands)
{
    const std::vector<std::string> names = files(".MEM");
    EXPECT_EQ(names.size(), 17u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<std::string> header = header_of(name);
        std::vector<std::string> faults;
        int records = 0;
        ASSERT_TRUE(Y767MEMDATAFILE.open(name));
        SKIPHEADER(Y767MEMDATAFILE);
        for (int channel = 0; channel <= 9; ++channel) {
            const std::string where = "channel " + std::to_string(channel) + ": ";
            READDATALINE(Y767MEMDATAFILE);
            const int length = Y767MEMFILEPARAMS.length();
            if (length <= 26) continue;  // no record: the channel is left as it is
            ++records;
            if (length > 74) faults.push_back(where + "text past column 74, where the description ends");
            const MEMRECORD record = CUTMEMRECORD(Y767MEMFILEPARAMS);
            // The load table shows a description from column 34 to the work
            // area's edge at column 79.
            if (const std::string shown = trimmed(record.DESC.view()); shown.size() > 46)
                faults.push_back(where + "a description of " + std::to_string(shown.size()) + " characters: the load table shows 46");
            const std::string fault = fault_of(record.FREQSTRING.view(), record.MODE, record.DISPFREQ.view(), header);
            if (!fault.empty()) faults.push_back(where + fault);
        }
        while (!Y767MEMDATAFILE.at_end()) {
            READDATALINE(Y767MEMDATAFILE);
            if (!Y767MEMFILEPARAMS.empty()) faults.push_back("a line after the ten records, never read");
        }
        Y767MEMDATAFILE.close();
        EXPECT_GE(records, 1);
        EXPECT_EQ(faults, std::vector<std::string>{});
    }
}

TEST_F(SampleDatafiles, EveryVfoDatabaseHoldsWellFormedRecordsInsideTheBands)
{
    const std::vector<std::string> names = files(".DAT");
    EXPECT_EQ(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<std::string> header = header_of(name);
        std::vector<std::string> faults;
        pc::TextFile counted;
        ASSERT_TRUE(counted.open(name));
        SKIPHEADER(counted);
        int lines = 0;
        for (; !counted.at_end(); ++lines) READDATALINE(counted);
        if (lines > 100) faults.push_back(std::to_string(lines) + " record lines: those after the hundredth are never read");

        ASSERT_TRUE(Y767VFODATAFILE.open(name));
        READVFORECORDS();
        EXPECT_GE(DATAFILEREC, 1);
        for (Integer n = 1; n <= DATAFILEREC; ++n) {
            const std::string where = "record " + std::to_string(n) + ": ";
            const DATRECORD record = CUTDATRECORD(MEMARRAY[n]);
            std::string fault = fault_of(record.FREQSTRING.view(), record.MODE, record.DISPFREQ.view(), header);
            if (fault.empty() && record.OFFSET != ' ') {
                const auto page = static_cast<Integer>((n - 1) / 10), line = static_cast<Integer>((n - 1) % 10 + 1);
                const PString<10> transmit = OFFSETFREQSET(page, line);
                Real mhz = 0;
                for (int i = 4; i >= 1; --i) mhz = mhz * 100 + BCDTOINT(transmit[i]);
                CHECKFREQ(mhz / 100000.0);
                if (record.OFFSET != '+' && record.OFFSET != '-')
                    fault = std::string("the offset sign '") + static_cast<char>(record.OFFSET) + "' is none of + -";
                else if (transmit == FREQPARM(MAKELSDMSD(record.FREQSTRING, 8), 8))
                    fault = "an offset outside the repeater bands: VFO B would get the same frequency";
                else if (FREQERRORFLAG)
                    fault = "the band check refuses the transmit frequency";
            }
            if (MEMARRAY[n].copy(69, 2) != "  ") fault += (fault.empty() ? "" : "; ") + std::string("text in columns 69-70, never shown");
            if (!fault.empty()) faults.push_back(where + fault);
        }
        EXPECT_EQ(faults, std::vector<std::string>{});
    }
}

TEST_F(SampleDatafiles, EachFileOfTheMemoryMenuLoadsIntoTheTenChannels)
{
    for (char letter = 'A'; letter <= 'Q'; ++letter) {
        SCOPED_TRACE(letter);
        const sim::RadioState before = pc.radio().state();
        pc.type(std::string(1, letter) + "x");
        ASSERT_TRUE(run(CHOOSEMEMFILE));
        const std::string name = trimmed(pc.text(43, 8, 13));
        SCOPED_TRACE(name);
        ASSERT_TRUE(pc.shows(27, 8, " Using Datafile ", 0x1E));  // the file was there

        ASSERT_TRUE(Y767MEMDATAFILE.open(name));
        SKIPHEADER(Y767MEMDATAFILE);
        for (std::size_t channel = 0; channel <= 9; ++channel) {
            READDATALINE(Y767MEMDATAFILE);
            const sim::Channel& stored = pc.radio().state().memories[channel];
            if (Y767MEMFILEPARAMS.length() <= 26) {
                EXPECT_EQ(stored, before.memories[channel]) << "channel " << channel;
                continue;
            }
            const MEMRECORD record = CUTMEMRECORD(Y767MEMFILEPARAMS);
            Byte mode = 0;
            ASSERT_TRUE(MODEPARAM(record.MODE, mode));
            EXPECT_EQ(stored.freq_10hz, std::lround(FIELDFREQ(record.FREQSTRING) * 100000)) << "channel " << channel;
            EXPECT_EQ(static_cast<int>(stored.mode), mode - 0x10) << "channel " << channel;
        }
        Y767MEMDATAFILE.close();
    }
}

TEST_F(SampleDatafiles, EachRecordOfTheVfoDatabaseMenuGoesIntoTheVfos)
{
    sim::RadioState& radio = pc.radio().state();
    for (char letter = 'A'; letter <= 'J'; ++letter) {
        SCOPED_TRACE(letter);
        pc.type(std::string(1, letter) + "O");  // the database, then End at once
        ASSERT_TRUE(run(CHOOSEVFOFILE));
        ASSERT_GE(DATAFILEREC, 1);
        for (Integer n = 1; n <= DATAFILEREC; ++n) {
            SCOPED_TRACE(n);
            const DATRECORD record = CUTDATRECORD(MEMARRAY[n]);
            const auto page = static_cast<Integer>((n - 1) / 10), line = static_cast<Integer>((n - 1) % 10 + 1);
            radio.split = false;
            radio.vfo_b = {};
            pc.clear_wire();
            CATACTIVE();
            SENDDATRECORD(page, line);
            CATINACTIVE();
            Byte mode = 0;
            ASSERT_TRUE(MODEPARAM(record.MODE, mode));
            const auto receive = static_cast<std::uint32_t>(std::lround(FIELDFREQ(record.FREQSTRING) * 100000));
            EXPECT_EQ(radio.vfo_a.freq_10hz, receive);
            EXPECT_EQ(static_cast<int>(radio.vfo_a.mode), mode - 0x10);
            EXPECT_EQ(radio.split, record.OFFSET != ' ');
            if (record.OFFSET != ' ') {
                const std::uint32_t offset = receive < 5'000'000 ? 10'000 : receive < 14'000'000 ? 100'000 : receive < 44'000'000 ? 60'000 : 500'000;
                EXPECT_EQ(radio.vfo_b.freq_10hz, record.OFFSET == '+' ? receive + offset : receive - offset);
            } else {
                EXPECT_EQ(radio.vfo_b, sim::Channel{});
            }
        }
    }
}

}  // namespace
