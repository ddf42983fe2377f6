// kovachan on any channel list: the list into a memory datafile (for kova
// and for tamber) and a VFO database, each read back with kova's own
// readers, made a channel list again and that list a datafile again.
//
// Input: a channel list, as a file holds it.
//
// The list read a row at a time, as kovachan reads a file, gives the very
// datafile and reports of the list read whole.  Every record written is one
// kova takes: the way back reports nothing and gives a channel for each,
// with the frequency, the mode, the tone and where it transmits of the row
// it came from, unless its description was reported to read back otherwise
// (a word of its name like a note); and the channel list of those makes the
// same records again, but for the blanks between the name and the rest.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/csv.h"
#include "convert/csv_channels.h"
#include "convert/datafiles.h"
#include "convert/diagnostics.h"
#include "convert/tones.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_directory.h"

namespace {

using kovachan::Channel;
using kovachan::DatafileKind;
using kovachan::Diagnostics;
using kovachan::Duplex;

const kovachan::DatafileOrigin origin{"Y767FUZ", "fuzz.csv", "2024-05-06"};

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The lines of the rows whose descriptions were reported to read back with
// another tone or offset.
std::set<int> misread_lines(const std::vector<std::string>& reports)
{
    std::set<int> lines;
    const std::string prefix = origin.source_name + ":";
    for (const std::string& report : reports)
        if (report.rfind(prefix, 0) == 0 && report.find("reads back with another tone or offset") != std::string::npos)
            lines.insert(std::stoi(report.substr(prefix.size())));
    return lines;
}

// The record lines of a datafile (those after its nine header lines), each
// run of blanks as one: a list's fields hold no blanks at their ends, so
// the blanks between a description's name and the rest are not kept.
std::vector<std::string> records_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line;
        for (const char c : text.substr(start, end - start))
            if (c != ' ' || line.empty() || line.back() != ' ') line += c;
        lines.push_back(line);
    }
    return std::vector<std::string>(lines.begin() + std::min<std::ptrdiff_t>(9, std::ssize(lines)), lines.end());
}

std::string tone_of(const Channel& c)
{
    return c.tone == 0 ? "" : kovachan::tone_text(c.tone);
}

// Where a channel transmits: on its receive frequency (0), nowhere (-1) or
// on a frequency of its own.
std::int64_t transmits_on(const Channel& c)
{
    if (c.duplex == Duplex::off) return -1;
    return c.duplex == Duplex::none ? 0 : c.transmit_10hz;
}

void round_trip(std::string_view list, const std::vector<Channel>& rows, DatafileKind kind, bool for_tamber)
{
    // A row at a time, the reports told as they come, against the list whole.
    kovachan::StringSource source(list);
    std::ostringstream told;
    Diagnostics telling(origin.source_name, &told);
    const std::optional<kovachan::Datafile> datafile = kovachan::datafile_from_list(source, kind, for_tamber, origin, telling);
    telling.finish();
    Diagnostics whole(origin.source_name);
    std::optional<std::vector<Channel>> whole_rows = kovachan::channels_from_csv(list, whole);
    const kovachan::Datafile whole_datafile = kovachan::datafile_from_channels(*whole_rows, kind, for_tamber, origin, whole);
    if (!datafile) fuzz::broken("a channel list read whole made no datafile when read a row at a time");
    if (datafile->text != whole_datafile.text || told.str() != joined(whole.lines()))
        fuzz::broken("the list read a row at a time made another datafile or other reports than read whole");
    if (datafile->records != datafile->lines.size()) fuzz::broken("a record without the line it came from");

    const char* name = kind == DatafileKind::memory ? "Y767FUZ.MEM" : "Y767FUZ.DAT";
    fuzz::write_file(name, reinterpret_cast<const std::uint8_t*>(datafile->text.data()), datafile->text.size());
    Diagnostics back(name);
    const std::optional<std::vector<Channel>> channels = kovachan::channels_from_datafile(".", name, kind, back);
    if (!channels) fuzz::broken("the datafile written cannot be read");
    if (!back.lines().empty()) fuzz::broken("kova refuses or misreads a record kovachan wrote: " + back.lines().front());
    if (channels->size() != datafile->records) fuzz::broken("a record written was not read back");

    const std::set<int> misread = misread_lines(whole.lines());
    for (std::size_t i = 0; i < channels->size(); ++i) {
        const int line = datafile->lines[i];
        const Channel* row = nullptr;
        for (const Channel& r : rows)
            if (r.line == line) row = &r;
        if (!row) fuzz::broken("a record from no row of the list");
        const Channel& read = (*channels)[i];
        if (read.receive_10hz != row->receive_10hz || read.mode != row->mode) fuzz::broken("a record read back on another frequency or mode");
        if (misread.count(line)) continue;
        if (tone_of(read) != tone_of(*row)) fuzz::broken("a record read back with another tone, unreported");
        if (transmits_on(read) != transmits_on(*row)) fuzz::broken("a record read back transmitting elsewhere, unreported");
    }

    // The datafile's channels as a list, and that list as a datafile again.
    const std::string again_list = kovachan::csv_from_channels(*channels);
    kovachan::StringSource again_source(again_list);
    Diagnostics again_reports("back.csv", nullptr);
    const std::optional<kovachan::Datafile> again =
        kovachan::datafile_from_list(again_source, kind, for_tamber, origin, again_reports);
    if (channels->empty()) return;
    if (!again) fuzz::broken("the list written of a datafile is no channel list");
    const std::vector<std::string> first = records_of(datafile->text), second = records_of(again->text);
    if (first.size() != second.size()) fuzz::broken("the list of a datafile makes another number of records");
    for (std::size_t i = 0; i < channels->size(); ++i)
        if (!misread.count(datafile->lines[i]) && first[i] != second[i])
            fuzz::broken("the list of a datafile makes another record: \"" + first[i] + "\" became \"" + second[i] + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::InScratchDirectory directory;
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    Diagnostics reports(origin.source_name, nullptr);
    const std::optional<std::vector<Channel>> rows = kovachan::channels_from_csv(list, reports);
    if (!rows) {
        kovachan::StringSource source(list);
        if (kovachan::datafile_from_list(source, DatafileKind::vfo_database, false, origin, reports))
            fuzz::broken("a text that is no channel list read whole made a datafile read a row at a time");
        return 0;
    }
    round_trip(list, *rows, DatafileKind::memory, false);
    round_trip(list, *rows, DatafileKind::memory, true);
    round_trip(list, *rows, DatafileKind::vfo_database, false);
    return 0;
}
