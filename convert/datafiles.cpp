#include "convert/datafiles.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "convert/cp437_text.h"
#include "convert/csv_channels.h"
#include "convert/decimal.h"
#include "convert/descriptions.h"
#include "convert/tones.h"
#include "loader/tamber_settings.h"
#include "modules/kovautil.h"
#include "pc/text_file.h"

namespace kovachan {
namespace {

struct Layout {
    const char* what;           // for the reports
    std::size_t capacity;       // records
    std::size_t description;    // characters
    const char* columns[4];     // header lines 2-5: what the columns hold
    const char* legend;         // header line 8: what the descriptions hold
    const char* headings;       // header line 9
};

constexpr Layout memory_layout{
    "a memory datafile",
    10,
    static_cast<std::size_t>(MEMDESCCOLUMN.WIDTH),
    {"Memory datafile: lines 10-19 program memory channels 0 to 9, one a line.",
     "Columns: 1-8 frequency in 10 Hz units (8 digits), 10-11 CTCSS tone number,",
     "13 mode (L=LSB U=USB C=CW A=AM F=FM K=FSK), 15-21 frequency as shown (MHz),",
     "25-74 identifier, description, offset, notes. Tone 00 = none (shown only)."},
    "Descriptions: name, tx = transmit frequency, RX only = no transmit, notes.",
    "FREQ10HZ TN M MHZ       DESCRIPTION",
};
constexpr Layout database_layout{
    "a VFO database",
    100,
    static_cast<std::size_t>(DATDESCCOLUMN.WIDTH),
    {"VFO database: one record a line from line 10 on, at most 100 records.",
     "Columns: 1-8 frequency in 10 Hz units (8 digits), 13 mode (L U C A F K),",
     "15-21 frequency as shown (MHz), 23 repeater offset sign (+, - or blank),",
     "25-68 identifier, description, notes (44 characters shown)."},
    "Descriptions: name, T = CTCSS tone, tx = transmit frequency, RX only, notes.",
    "FREQ10HZ     M MHZ     O DESCRIPTION",
};

const Layout& layout_of(DatafileKind kind)
{
    return kind == DatafileKind::memory ? memory_layout : database_layout;
}

// A line of a memory datafile up to LONGESTNONRECORD long is no record.
constexpr auto longest_non_record = static_cast<std::size_t>(LONGESTNONRECORD);
constexpr auto line_read = static_cast<std::size_t>(DATALINELENGTH);
constexpr const char* line_end = "\r\n";

// The converter runs with kova's built-in values, so BUILTINBANDS() is
// kova's band check; tamber's differs in its band module B.
BANDSETTINGS tamber_bands()
{
    BANDSETTINGS bands = BUILTINBANDS();
    bands.MODULE70B = TAMBERMODULE70B;
    return bands;
}

PString<10> frequency_field(std::int64_t freq_10hz)
{
    return ZEROFILLED(static_cast<long>(freq_10hz), FREQCOLUMN.WIDTH);
}

// Whether the band check lets the frequency through, as the loaders read
// it from the record's field.
bool within(std::int64_t freq_10hz, const BANDSETTINGS& bands)
{
    return freq_10hz <= 99999999 && WITHINBANDS(FIELDFREQ(frequency_field(freq_10hz)), bands);
}

// kova's repeater offset for a record at that frequency, in 10 Hz units; 0
// outside its repeater bands.
std::int64_t kova_offset(std::int64_t receive_10hz)
{
    return std::llround(REPEATEROFFSET(static_cast<Real>(receive_10hz)));
}

std::string shown_frequency(std::int64_t freq_10hz)
{
    const long mhz = static_cast<long>(freq_10hz / 100000), fraction = static_cast<long>(freq_10hz % 100000);
    char text[32];
    if (mhz < 100)
        std::snprintf(text, sizeof text, "%2ld.%04ld", mhz, fraction / 10);
    else
        std::snprintf(text, sizeof text, "%3ld.%03ld", mhz, fraction / 100);
    return text;
}

// The field put in its column of a record line, after blanks up to it.
void place(std::string& line, const RECORDCOLUMN& column, std::string_view field)
{
    line.resize(static_cast<std::size_t>(column.FIRST - 1), ' ');
    line += field;
}

std::string without_trailing_blanks(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool transmits_elsewhere(const Channel& channel)
{
    return channel.duplex == Duplex::plus || channel.duplex == Duplex::minus || channel.duplex == Duplex::split;
}

// Whether the notes of a description read back as the channel's tone and
// where it transmits, the record's columns read as `read`: a word of the
// name, or of a comment with no note before it, may look like a note.
bool reads_back(const std::string& description, std::size_t width, const Channel& channel, Channel read)
{
    read_description(description, width, read);
    const auto tone = [](const Channel& c) { return c.tone == 0 ? std::string() : tone_text(c.tone); };
    const auto transmit = [](const Channel& c) { return transmits_elsewhere(c) ? c.transmit_10hz : 0; };
    return tone(read) == tone(channel) && transmits_elsewhere(read) == transmits_elsewhere(channel) &&
           transmit(read) == transmit(channel) && (read.duplex == Duplex::off) == (channel.duplex == Duplex::off);
}

void report_misread(const Channel& channel, const std::string& description, Diagnostics& diagnostics)
{
    diagnostics.report(channel.line, "the description \"" + to_utf8(description) +
                                         "\" reads back with another tone or offset: a word of the name or comment looks like "
                                         "a note (T, tx, split, RX only)");
}

std::string memory_record(const Channel& channel, Diagnostics& diagnostics)
{
    if (transmits_elsewhere(channel))
        diagnostics.report(channel.line, "transmits on " + mhz_text(channel.transmit_10hz) +
                                             " MHz, but a memory channel holds no offset: \"" + transmit_note(channel) +
                                             "\" in the description");
    const std::string description = description_of(channel, false, transmits_elsewhere(channel), memory_layout.description);
    Channel columns = channel;
    columns.duplex = Duplex::none;
    if (!reads_back(description, memory_layout.description, channel, columns)) report_misread(channel, description, diagnostics);
    std::string line;
    place(line, FREQCOLUMN, frequency_field(channel.receive_10hz).view());
    place(line, TONECOLUMN, ZEROFILLED(channel.tone, TONECOLUMN.WIDTH).view());
    place(line, MODECOLUMN, std::string(1, channel.mode));
    place(line, DISPFREQCOLUMN, shown_frequency(channel.receive_10hz));
    place(line, MEMDESCCOLUMN, description);
    // A record with a short description would be taken for no record.
    if (line.size() <= longest_non_record) line.resize(longest_non_record + 1, ' ');
    return line;
}

// The record's offset sign: kova's offset of the band when it is the
// channel's, and the transmit frequency lies in the bands too; blank (and
// reported) otherwise.
char offset_sign(const Channel& channel, Diagnostics& diagnostics)
{
    if (!transmits_elsewhere(channel)) return ' ';
    const std::int64_t offset = kova_offset(channel.receive_10hz);
    const std::int64_t shift = channel.transmit_10hz - channel.receive_10hz;
    const bool in_bands = within(channel.transmit_10hz, BUILTINBANDS());
    if (offset != 0 && in_bands && shift == offset) return '+';
    if (offset != 0 && in_bands && shift == -offset) return '-';

    const std::string why = !in_bands ? "outside the radio's bands"
                            : offset == 0 ? "but kova has no repeater offset at " + mhz_text(channel.receive_10hz) + " MHz"
                                          : "but kova's offset here is " + mhz_text(offset) + " MHz";
    diagnostics.report(channel.line, "transmits on " + mhz_text(channel.transmit_10hz) + " MHz, " + why +
                                         ": no offset sign, \"" + transmit_note(channel) + "\" in the description");
    return ' ';
}

std::string database_record(const Channel& channel, Diagnostics& diagnostics)
{
    const char sign = offset_sign(channel, diagnostics);
    const std::string description =
        description_of(channel, true, transmits_elsewhere(channel) && sign == ' ', database_layout.description);
    Channel columns = channel;
    columns.tone = 0;
    columns.duplex = Duplex::none;
    if (sign != ' ') {
        columns.duplex = sign == '+' ? Duplex::plus : Duplex::minus;
        columns.transmit_10hz = channel.transmit_10hz;
    }
    if (!reads_back(description, database_layout.description, channel, columns)) report_misread(channel, description, diagnostics);
    std::string line;
    place(line, FREQCOLUMN, frequency_field(channel.receive_10hz).view());
    place(line, MODECOLUMN, std::string(1, channel.mode));
    place(line, DISPFREQCOLUMN, shown_frequency(channel.receive_10hz));
    place(line, OFFSETCOLUMN, std::string(1, sign));
    place(line, DATDESCCOLUMN, description);
    return without_trailing_blanks(line);
}

std::string header_line(const std::string& text)
{
    return to_cp437(text).bytes.substr(0, line_read) + line_end;
}

std::string line_list(const std::vector<int>& lines)
{
    std::string text;
    for (const int line : lines) text += (text.empty() ? "" : ", ") + std::to_string(line);
    return text;
}

// The frequency of a record's field as kova reads it, or none (reported)
// when kova refuses it.
std::optional<std::int64_t> frequency_read(const PString<10>& field, int line, Diagnostics& diagnostics)
{
    const Real mhz = FIELDFREQ(field);
    if (WITHINBANDS(mhz, BUILTINBANDS())) return std::llround(mhz * 100000);
    diagnostics.report(line, "not converted: kova refuses the frequency field \"" + std::string(field.view()) + "\"");
    return std::nullopt;
}

bool mode_read(Char letter, int line, Diagnostics& diagnostics)
{
    Byte param = 0;
    if (MODEPARAM(letter, param)) return true;
    diagnostics.report(line, std::string("not converted: kova refuses the mode letter \"") + static_cast<char>(letter) + "\"");
    return false;
}

// The tone column of a memory record: "00" (or blank) for none.
int tone_read(const PString<2>& column, int line, Diagnostics& diagnostics)
{
    const std::string text(column.view());
    if (text == "00" || TRIMBLANKS(column).length() == 0) return 0;
    if (const Integer tone = TONENUMBER(column)) return tone;
    diagnostics.report(line, "tone \"" + text + "\" is none of the " + std::to_string(TONECOUNT) + " tone numbers: left out");
    return 0;
}

std::vector<Channel> memory_channels(pc::TextFile& file, Diagnostics& diagnostics)
{
    std::vector<Channel> channels;
    SKIPHEADER(file);
    for (int number = 0; number < static_cast<int>(memory_layout.capacity); ++number) {
        const PString<DATALINELENGTH> text = DATAFILELINE(file);
        const int line = DATAHEADERLINES + 1 + number;
        if (static_cast<std::size_t>(text.length()) <= longest_non_record) continue;
        const MEMRECORD record = CUTMEMRECORD(text);
        const std::optional<std::int64_t> receive = frequency_read(record.FREQSTRING, line, diagnostics);
        if (!receive || !mode_read(record.MODE, line, diagnostics)) continue;
        Channel channel{.line = line, .location = number, .receive_10hz = *receive, .mode = static_cast<char>(record.MODE),
                        .tone = tone_read(record.TONE, line, diagnostics), .duplex = Duplex::none, .transmit_10hz = 0,
                        .name = {}, .comment = {}};
        read_description(record.DESC.view(), memory_layout.description, channel);
        channels.push_back(channel);
    }
    return channels;
}

// The offset of a database record, by kova's offset of its band.
void offset_read(Char sign, Channel& channel, Diagnostics& diagnostics)
{
    if (sign == ' ') return;
    const std::int64_t offset = kova_offset(channel.receive_10hz);
    if ((sign != '+' && sign != '-') || offset == 0) {
        diagnostics.report(channel.line, std::string("offset sign \"") + static_cast<char>(sign) +
                                             "\" gives no offset here: kova transmits on the receive frequency; "
                                             "converted without an offset");
        return;
    }
    channel.duplex = sign == '+' ? Duplex::plus : Duplex::minus;
    channel.transmit_10hz = channel.receive_10hz + (sign == '+' ? offset : -offset);
}

// The records as kova's browser holds them: at most as many as the
// database has room for, each filled up or cut to its width.
std::vector<Channel> database_channels(pc::TextFile& file, Diagnostics& diagnostics)
{
    std::vector<Channel> channels;
    SKIPHEADER(file);
    for (int number = 1; number <= static_cast<int>(database_layout.capacity) && !file.at_end(); ++number) {
        const DATRECORD record = CUTDATRECORD(DATENTRY(DATAFILELINE(file)));
        if (EMPTYDATRECORD(record)) continue;
        const int line = DATAHEADERLINES + number;
        const std::optional<std::int64_t> receive = frequency_read(record.FREQSTRING, line, diagnostics);
        if (!receive || !mode_read(record.MODE, line, diagnostics)) continue;
        Channel channel{.line = line, .location = number, .receive_10hz = *receive, .mode = static_cast<char>(record.MODE),
                        .tone = 0, .duplex = Duplex::none, .transmit_10hz = 0, .name = {}, .comment = {}};
        offset_read(record.OFFSET, channel, diagnostics);
        read_description(record.DESC.view(), database_layout.description, channel);
        channels.push_back(channel);
    }
    return channels;
}

}  // namespace

DatafileWriter::DatafileWriter(DatafileKind kind, bool for_tamber, Diagnostics& diagnostics, std::optional<std::size_t> left_out)
    : kind_(kind), for_tamber_(for_tamber), diagnostics_(diagnostics), counted_(left_out)
{
}

void DatafileWriter::add(const Channel& channel)
{
    const Layout& layout = layout_of(kind_);
    const bool memory = kind_ == DatafileKind::memory;
    if (!within(channel.receive_10hz, BUILTINBANDS())) {
        diagnostics_.report(channel.line, "not converted: " + mhz_text(channel.receive_10hz) + " MHz is outside the radio's bands");
        return;
    }
    const bool tamber_refuses_it = memory && !within(channel.receive_10hz, tamber_bands());
    if (tamber_refuses_it && for_tamber_) {
        diagnostics_.report(channel.line, "not converted: tamber refuses " + mhz_text(channel.receive_10hz) +
                                              " MHz (it has no 70 cm module)");
        return;
    }
    if (records_.size() == layout.capacity) {
        if (left_out_++ == 0) {
            first_left_out_ = channel.line;
            if (counted_.value_or(0) != 0) report_left_out(*counted_);
        }
        return;
    }
    if (tamber_refuses_it) tamber_refuses_.push_back(channel.line);
    records_.push_back(memory ? memory_record(channel, diagnostics_) : database_record(channel, diagnostics_));
    lines_.push_back(channel.line);
}

void DatafileWriter::report_left_out(std::size_t count)
{
    const Layout& layout = layout_of(kind_);
    diagnostics_.report(first_left_out_, "not written: " + std::string(layout.what) + " holds " + std::to_string(layout.capacity) +
                                             " channels (" + std::to_string(count) + " from here on left out)");
}

Datafile DatafileWriter::finish(const DatafileOrigin& origin)
{
    const Layout& layout = layout_of(kind_);
    if (left_out_ != 0 && counted_.value_or(0) == 0) report_left_out(left_out_);
    if (!tamber_refuses_.empty())
        diagnostics_.note("tamber refuses the 70 cm channels of lines " + line_list(tamber_refuses_) +
                          " (it has no 70 cm module); kova loads them.  --for-tamber leaves them out.");

    std::string text = header_line(origin.file_name + "  channels from " + origin.source_name);
    for (const char* line : layout.columns) text += header_line(line);
    text += header_line("Source: the channel list " + origin.source_name);
    text += header_line("Converted " + origin.date + " by kovachan: " + channel_count(records_.size()) + ".");
    text += header_line(layout.legend);
    text += header_line(layout.headings);
    for (const std::string& record : records_) text += record + line_end;
    if (kind_ == DatafileKind::memory)
        for (std::size_t number = records_.size(); number < layout.capacity; ++number)
            text += "(channel " + std::to_string(number) + " not used)" + line_end;
    return {text, records_.size(), lines_};
}

Datafile datafile_from_channels(const std::vector<Channel>& channels, DatafileKind kind, bool for_tamber,
                                const DatafileOrigin& origin, Diagnostics& diagnostics)
{
    DatafileWriter writer(kind, for_tamber, diagnostics);
    for (const Channel& channel : channels) writer.add(channel);
    return writer.finish(origin);
}

std::optional<Datafile> datafile_from_list(TextSource& list, DatafileKind kind, bool for_tamber, const DatafileOrigin& origin,
                                           Diagnostics& diagnostics)
{
    std::size_t rows = 0;
    const std::optional<char> separator = list_separator(list, diagnostics, rows);
    if (!separator) return std::nullopt;
    // With more rows than the datafile holds, a first reading counts the
    // channels left out, so that their report comes in its place, before
    // those of the rows after it, without holding those.
    std::size_t left_out = 0;
    if (rows > layout_of(kind).capacity) {
        Diagnostics counting_only(origin.source_name, nullptr);
        DatafileWriter counting(kind, for_tamber, counting_only);
        ChannelListReader channels(list, *separator, counting_only);
        while (const std::optional<Channel> channel = channels.next()) counting.add(*channel);
        left_out = counting.left_out();
    }
    DatafileWriter writer(kind, for_tamber, diagnostics, left_out);
    ChannelListReader channels(list, *separator, diagnostics);
    while (const std::optional<Channel> channel = channels.next()) writer.add(*channel);
    return writer.finish(origin);
}

std::optional<std::vector<Channel>> channels_from_datafile(const std::string& directory, const std::string& name,
                                                           DatafileKind kind, Diagnostics& diagnostics)
{
    pc::TextFile file;
    if (!file.open(name, directory)) return std::nullopt;
    return kind == DatafileKind::memory ? memory_channels(file, diagnostics) : database_channels(file, diagnostics);
}

}  // namespace kovachan
