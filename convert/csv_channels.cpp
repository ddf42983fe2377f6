#include "convert/csv_channels.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "convert/cp437_text.h"
#include "convert/csv.h"
#include "convert/decimal.h"
#include "convert/tones.h"
#include "modules/kovautil.h"

namespace kovachan {
namespace {

// The places of the numbers in a channel list: MHz in 10 Hz units, tones in
// tenths of a hertz.
constexpr int mhz_places = 5, tone_places = 1;

struct ModeName {
    std::string_view name;
    char letter;
};
// The tools' modes the radio has, by its mode letters; the first name of a
// letter is the one written.
constexpr ModeName mode_names[] = {
    {"LSB", 'L'}, {"USB", 'U'}, {"CW", 'C'},    {"CWR", 'C'},   {"AM", 'A'},  {"NAM", 'A'},
    {"FM", 'F'},  {"NFM", 'F'}, {"RTTY", 'K'},  {"RTTYR", 'K'}, {"FSK", 'K'},
};
constexpr std::string_view digital_modes[] = {"DV", "DN", "DIG", "DMR", "P25", "PKT"};
constexpr std::string_view radio_modes = "LSB USB CW AM FM FSK";

// The columns written, in the tools' order.
constexpr std::string_view written_columns[] = {
    "Location", "Name",     "Frequency", "Duplex", "Offset", "Tone",    "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode", "TStep",
    "Skip",     "Power",    "Comment",   "URCALL", "RPT1CALL", "RPT2CALL", "DVCODE",
};
// The tools' defaults for what the radio has not.
constexpr std::string_view unused_tone = "88.5", unused_dcs_code = "023";

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

using Column = ChannelListReader::Column;

// The columns a channel takes, by the names of the header row, in the
// order of Column.
constexpr std::string_view column_names[] = {
    "Frequency", "Mode", "Name", "Comment", "Duplex", "Offset", "Tone", "rToneFreq", "cToneFreq", "CrossMode",
};
static_assert(std::size(column_names) == ChannelListReader::columns);
// Those a channel list must have.
constexpr Column required_columns[] = {Column::frequency, Column::mode};
// A header field is kept to this many bytes: longer, it names no column.
constexpr std::size_t header_name_limit = 32;

// The column a header field names, without regard to case or blanks around;
// none for a name of no column a channel takes.
std::optional<Column> column_named(const CsvField& field)
{
    if (field.cut) return std::nullopt;
    const std::string name = upper(trimmed(field.text));
    for (std::size_t column = 0; column < std::size(column_names); ++column)
        if (upper(column_names[column]) == name) return static_cast<Column>(column);
    return std::nullopt;
}

// The header row: the first record that is not an empty line, with the
// field each column is in (the first, when named twice; field_count when
// none).  None at the end of the text.
struct Header {
    int line = 0;
    std::size_t field_count = 0;
    std::array<std::size_t, ChannelListReader::columns> index{};
    bool has(Column column) const { return index[column] < field_count; }
};

std::optional<Header> read_header(CsvReader& reader)
{
    CsvField field;
    while (reader.next_record()) {
        Header header;
        header.line = reader.record_line();
        std::array<bool, ChannelListReader::columns> named{};
        std::vector<std::pair<Column, std::size_t>> found;
        bool first_empty = false;
        while (reader.next_field(field, header_name_limit)) {
            if (header.field_count == 0) first_empty = field.empty;
            if (const std::optional<Column> column = column_named(field); column && !named[*column]) {
                named[*column] = true;
                found.emplace_back(*column, header.field_count);
            }
            ++header.field_count;
        }
        if (reader.unclosed_quote_line() != 0) return std::nullopt;
        if (header.field_count == 1 && first_empty) continue;  // an empty line
        header.index.fill(header.field_count);
        for (const auto& [column, index] : found) header.index[column] = index;
        return header;
    }
    return std::nullopt;
}

// The fields of one row by column; "" for a column the header lacks.  In a
// list separated by semicolons a number may have a decimal comma.
class Row {
public:
    Row(const std::array<CsvField, ChannelListReader::columns>& fields, int line, bool decimal_comma)
        : fields_(fields), line_(line), decimal_comma_(decimal_comma)
    {
    }
    std::string operator[](Column column) const
    {
        const CsvField& field = fields_[column];
        return field.cut ? trimmed(field.text) + "..." : trimmed(field.text);
    }
    // A number's field, its decimal comma made a point.
    std::string number(Column column) const
    {
        std::string field = (*this)[column];
        if (const std::size_t comma = field.find(','); decimal_comma_ && comma != std::string::npos && field.find('.') == std::string::npos)
            field[comma] = '.';
        return field;
    }
    int line() const { return line_; }

private:
    const std::array<CsvField, ChannelListReader::columns>& fields_;
    int line_;
    bool decimal_comma_;
};

std::optional<char> mode_letter(const std::string& mode)
{
    const std::string name = upper(mode);
    for (const ModeName& m : mode_names)
        if (m.name == name) return m.letter;
    return std::nullopt;
}

std::string mode_refusal(const std::string& mode)
{
    const std::string name = upper(mode);
    if (name.empty()) return "no mode";
    if (std::find(std::begin(digital_modes), std::end(digital_modes), name) != std::end(digital_modes))
        return "mode " + mode + " is digital; the radio has " + std::string(radio_modes);
    if (name == "WFM") return "mode WFM is wide FM; the radio's FM is narrow";
    return "mode " + mode + " is none the radio has (" + std::string(radio_modes) + ")";
}

// A DCS code on either side, transmit or receive.
bool uses_dcs(const Row& row)
{
    const std::string mode = upper(row[Column::tone]);
    if (mode == "DTCS" || mode == "DTCS-R") return true;
    return mode == "CROSS" && upper(row[Column::cross_mode]).find("DTCS") != std::string::npos;
}

// Why the radio cannot hold the row's channel; empty when it can.
std::string refusal(const Row& row)
{
    const std::optional<Decimal> receive = parse_decimal(row.number(Column::frequency), mhz_places);
    if (!receive || receive->units == 0) return "frequency \"" + row[Column::frequency] + "\" is not in MHz";
    if (!mode_letter(row[Column::mode])) return mode_refusal(row[Column::mode]);
    if (uses_dcs(row)) {
        const std::string tone = upper(row[Column::tone]) == "CROSS" ? "Cross " + row[Column::cross_mode] : row[Column::tone];
        return "a DCS code (" + tone + "); the radio has CTCSS tones only";
    }
    return {};
}

// The tone of a frequency in Hz, or none (reported) when the radio has not
// that tone.
int tone_of(const std::string& hz, int line, Diagnostics& diagnostics)
{
    const std::optional<Decimal> tenths = parse_decimal(hz, tone_places);
    const std::optional<int> tone = tenths && !tenths->rounded ? tone_number(tenths->units) : std::nullopt;
    if (tone) return *tone;
    diagnostics.report(line, "tone \"" + hz + "\" Hz is none of the radio's " + std::to_string(TONECOUNT) + " CTCSS tones: left out");
    return 0;
}

// The tone the channel transmits, of a row with no DCS code.  The radio has
// no tone squelch, so a tone only listened for is not kept.
int transmitted_tone(const Row& row, Diagnostics& diagnostics)
{
    const std::string mode = upper(row[Column::tone]);
    if (mode.empty()) return 0;
    if (mode == "TONE") return tone_of(row.number(Column::rtone), row.line(), diagnostics);
    if (mode == "TSQL") return tone_of(row.number(Column::ctone), row.line(), diagnostics);
    if (mode == "TSQL-R") {
        diagnostics.report(row.line(), "reverse tone squelch (TSQL-R): the radio has none; converted without a tone");
        return 0;
    }
    if (mode == "CROSS") {
        const std::string cross = upper(row[Column::cross_mode]);
        const std::size_t arrow = cross.find("->");
        if (arrow != std::string::npos) {
            const std::string transmit = cross.substr(0, arrow), receive = cross.substr(arrow + 2);
            if (transmit == "TONE") return tone_of(row.number(Column::rtone), row.line(), diagnostics);
            if (transmit.empty() && (receive == "TONE" || receive.empty())) return 0;
        }
        diagnostics.report(row.line(), "Cross tone \"" + row[Column::cross_mode] + "\": the tone transmitted is unknown; left out");
        return 0;
    }
    diagnostics.report(row.line(), "tone mode \"" + row[Column::tone] + "\" is unknown: the tone is left out");
    return 0;
}

// A frequency in MHz as 10 Hz units, rounded (and reported) to them.
std::optional<std::int64_t> frequency(const std::string& mhz, int line, const std::string& what, Diagnostics& diagnostics)
{
    const std::optional<Decimal> decimal = parse_decimal(mhz, mhz_places);
    if (!decimal) return std::nullopt;
    if (decimal->rounded)
        diagnostics.report(line, what + " " + mhz + " MHz rounded to " + mhz_text(decimal->units) +
                                     " (the radio tunes in 10 Hz steps)");
    return decimal->units;
}

// Duplex and Offset into the channel: where it transmits.  What cannot be
// made sense of is reported, and the channel transmits on its receive
// frequency.
void transmit(const Row& row, Channel& channel, Diagnostics& diagnostics)
{
    const std::string duplex = row[Column::duplex];
    if (duplex.empty()) return;
    if (upper(duplex) == "OFF") {
        channel.duplex = Duplex::off;
        return;
    }
    const bool split = upper(duplex) == "SPLIT";
    if (duplex != "+" && duplex != "-" && !split) {
        diagnostics.report(row.line(), "duplex \"" + duplex + "\" is unknown: converted without an offset");
        return;
    }
    const std::optional<std::int64_t> offset = frequency(row.number(Column::offset), row.line(), "offset", diagnostics);
    if (!offset) {
        diagnostics.report(row.line(), "offset \"" + row[Column::offset] + "\" is not in MHz: converted without an offset");
        return;
    }
    if (*offset == 0) return;
    const std::int64_t transmit = split ? *offset : duplex == "+" ? channel.receive_10hz + *offset : channel.receive_10hz - *offset;
    if (transmit <= 0) {
        diagnostics.report(row.line(), "offset " + duplex + row[Column::offset] + " MHz goes below 0: converted without an offset");
        return;
    }
    channel.duplex = split ? Duplex::split : duplex == "+" ? Duplex::plus : Duplex::minus;
    channel.transmit_10hz = transmit;
}

std::string cp437_field(const std::string& utf8, int line, const std::string& column, Diagnostics& diagnostics)
{
    const Cp437Text text = to_cp437(utf8);
    if (text.replaced)
        diagnostics.report(line, column + ": characters the radio's screen does not have became '?'");
    return trimmed(text.bytes);
}

// The channel of a row the radio can hold.
Channel channel_of(const Row& row, Diagnostics& diagnostics)
{
    Channel channel;
    channel.line = row.line();
    channel.receive_10hz = *frequency(row.number(Column::frequency), row.line(), "frequency", diagnostics);
    channel.mode = *mode_letter(row[Column::mode]);
    channel.tone = transmitted_tone(row, diagnostics);
    transmit(row, channel, diagnostics);
    channel.name = cp437_field(row[Column::name], row.line(), "Name", diagnostics);
    channel.comment = cp437_field(row[Column::comment], row.line(), "Comment", diagnostics);
    return channel;
}

// MHz with the six decimals the tools write, from 10 Hz units.
std::string tools_mhz(std::int64_t freq_10hz)
{
    return decimal_text(freq_10hz * 10, 6);
}

std::string_view mode_name(char letter)
{
    for (const ModeName& m : mode_names)
        if (m.letter == letter) return m.name;
    return {};
}

}  // namespace

std::optional<char> list_separator(TextSource& list, Diagnostics& diagnostics, std::size_t& rows)
{
    // What one reading with a separator shows of the list.
    struct Shape {
        std::optional<Header> header;
        int unclosed_quote_line = 0;
        std::size_t rows = 0;
        std::optional<Column> missing() const
        {
            for (const Column column : required_columns)
                if (!header->has(column)) return column;
            return std::nullopt;
        }
        bool channel_list() const { return unclosed_quote_line == 0 && header && !missing(); }
    };
    const auto shape_of = [&list](char separator) {
        CsvReader reader(list, separator);
        Shape shape;
        shape.header = read_header(reader);
        CsvField field;
        while (reader.next_record()) {
            std::size_t fields = 0;
            bool first_empty = false;
            for (; reader.next_field(field, 0); ++fields)
                if (fields == 0) first_empty = field.empty;
            if (fields != 1 || !first_empty) ++shape.rows;
        }
        shape.unclosed_quote_line = reader.unclosed_quote_line();
        return shape;
    };

    const Shape commas = shape_of(',');
    if (commas.channel_list()) {
        rows = commas.rows;
        return ',';
    }
    if (const Shape semicolons = shape_of(';'); semicolons.channel_list()) {
        rows = semicolons.rows;
        return ';';
    }
    if (commas.unclosed_quote_line != 0) {
        diagnostics.report(commas.unclosed_quote_line, "a quote opened here is never closed: the rest of the file would be one field");
    } else if (!commas.header) {
        diagnostics.report("no header row: this is no channel list");
    } else {
        diagnostics.report(commas.header->line, "the header row has no " + std::string(column_names[*commas.missing()]) +
                                                    " column (its names separated by commas or semicolons): this is no channel list");
    }
    return std::nullopt;
}

ChannelListReader::ChannelListReader(TextSource& list, char separator, Diagnostics& diagnostics)
    : reader_(list, separator), decimal_comma_(separator == ';'), diagnostics_(diagnostics)
{
    if (const std::optional<Header> header = read_header(reader_)) {
        header_ = true;
        header_fields_ = header->field_count;
        for (std::size_t column = 0; column < columns; ++column)
            index_[column] = header->has(static_cast<Column>(column)) ? header->index[column] : no_field;
    }
}

// The next record's fields: those of the columns kept, the others only
// looked at.  False at the end of the list.
bool ChannelListReader::read_row()
{
    if (!reader_.next_record()) return false;
    // Every report of the rows before is made.
    diagnostics_.settle_before(reader_.record_line());
    for (CsvField& field : fields_) {
        field.text.clear();
        field.empty = field.blank = true;
        field.cut = false;
    }
    row_fields_ = 0;
    row_blank_ = extra_fields_blank_ = true;
    bool first_empty = false;
    for (;; ++row_fields_) {
        const auto column = static_cast<std::size_t>(std::find(index_.begin(), index_.end(), row_fields_) - index_.begin());
        CsvField& field = column < columns ? fields_[column] : other_;
        if (!reader_.next_field(field, column < columns ? field_limit : 0)) break;
        if (row_fields_ == 0) first_empty = field.empty;
        row_blank_ = row_blank_ && field.blank;
        if (row_fields_ >= header_fields_) extra_fields_blank_ = extra_fields_blank_ && field.blank;
    }
    empty_line_ = row_fields_ == 1 && first_empty;
    // A row whose quote is never closed is no row, and ends the list.
    return reader_.unclosed_quote_line() == 0;
}

std::optional<Channel> ChannelListReader::next()
{
    if (!header_) return std::nullopt;
    while (read_row()) {
        if (empty_line_ || row_blank_) continue;
        const int line = reader_.record_line();
        // The fields of a row beyond the header's columns must be empty.
        if (row_fields_ < header_fields_ || !extra_fields_blank_) {
            diagnostics_.report(line, "not converted: " + std::to_string(row_fields_) + " fields where the header row has " +
                                          std::to_string(header_fields_));
            continue;
        }
        const Row row(fields_, line, decimal_comma_);
        if (const std::string why = refusal(row); !why.empty()) {
            diagnostics_.report(line, "not converted: " + why);
            continue;
        }
        return channel_of(row, diagnostics_);
    }
    return std::nullopt;
}

std::optional<std::vector<Channel>> channels_from_csv(std::string_view text, Diagnostics& diagnostics)
{
    StringSource list(text);
    std::size_t rows = 0;
    const std::optional<char> separator = list_separator(list, diagnostics, rows);
    if (!separator) return std::nullopt;
    ChannelListReader reader(list, *separator, diagnostics);
    std::vector<Channel> channels;
    while (std::optional<Channel> channel = reader.next()) channels.push_back(std::move(*channel));
    return channels;
}

std::string csv_from_channels(const std::vector<Channel>& channels)
{
    std::string text = csv_record(std::vector<std::string>(std::begin(written_columns), std::end(written_columns)));
    for (const Channel& channel : channels) {
        std::string duplex, offset = tools_mhz(0);
        switch (channel.duplex) {
        case Duplex::none: break;
        case Duplex::off: duplex = "off"; break;
        case Duplex::split: duplex = "split", offset = tools_mhz(channel.transmit_10hz); break;
        case Duplex::plus:
        case Duplex::minus:
            duplex = channel.duplex == Duplex::plus ? "+" : "-";
            offset = tools_mhz(std::abs(channel.transmit_10hz - channel.receive_10hz));
            break;
        }
        const bool tone = channel.tone != 0;
        text += csv_record({
            std::to_string(channel.location), to_utf8(channel.name), tools_mhz(channel.receive_10hz), duplex, offset,
            tone ? "Tone" : "", tone ? tone_text(channel.tone) : std::string(unused_tone), std::string(unused_tone),
            std::string(unused_dcs_code), "NN", std::string(unused_dcs_code), "Tone->Tone",
            std::string(mode_name(channel.mode)), "5.00", "", "", to_utf8(channel.comment), "", "", "", "",
        });
    }
    return text;
}

}  // namespace kovachan
