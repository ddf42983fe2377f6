#include "convert/csv_channels.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "convert/cp437_text.h"
#include "convert/csv.h"
#include "convert/decimal.h"
#include "convert/tones.h"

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

bool blank(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return trimmed(f).empty(); });
}

// The columns a channel list must have.
constexpr std::string_view required_names[] = {"Frequency", "Mode"};

// The header's columns by name, without regard to case or blanks around.
class Columns {
public:
    explicit Columns(const std::vector<std::string>& header)
    {
        for (const std::string& name : header) names_.push_back(upper(trimmed(name)));
    }
    std::size_t size() const { return names_.size(); }
    // The column of that name (the first, when named twice); size() when none.
    std::size_t find(std::string_view name) const
    {
        return static_cast<std::size_t>(std::find(names_.begin(), names_.end(), upper(name)) - names_.begin());
    }

private:
    std::vector<std::string> names_;
};

// Whether the text's header row names every required column.
bool required_columns(const CsvText& csv)
{
    if (csv.unclosed_quote_line != 0 || csv.records.empty()) return false;
    const Columns columns(csv.records.front().fields);
    return std::all_of(std::begin(required_names), std::end(required_names),
                       [&](std::string_view name) { return columns.find(name) != columns.size(); });
}

// The fields of one row by column name; "" for a column the header lacks.
// In a list separated by semicolons a number may have a decimal comma.
class Row {
public:
    Row(const Columns& columns, const CsvRecord& record, bool decimal_comma)
        : columns_(columns), record_(record), decimal_comma_(decimal_comma)
    {
    }
    std::string operator[](std::string_view name) const
    {
        const std::size_t column = columns_.find(name);
        return column < record_.fields.size() ? trimmed(record_.fields[column]) : std::string{};
    }
    // A number's field, its decimal comma made a point.
    std::string number(std::string_view name) const
    {
        std::string field = (*this)[name];
        if (const std::size_t comma = field.find(','); decimal_comma_ && comma != std::string::npos && field.find('.') == std::string::npos)
            field[comma] = '.';
        return field;
    }
    int line() const { return record_.line; }

private:
    const Columns& columns_;
    const CsvRecord& record_;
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
    const std::string mode = upper(row["Tone"]);
    if (mode == "DTCS" || mode == "DTCS-R") return true;
    return mode == "CROSS" && upper(row["CrossMode"]).find("DTCS") != std::string::npos;
}

// Why the radio cannot hold the row's channel; empty when it can.
std::string refusal(const Row& row)
{
    const std::optional<Decimal> receive = parse_decimal(row.number("Frequency"), mhz_places);
    if (!receive || receive->units == 0) return "frequency \"" + row["Frequency"] + "\" is not in MHz";
    if (!mode_letter(row["Mode"])) return mode_refusal(row["Mode"]);
    if (uses_dcs(row)) {
        const std::string tone = upper(row["Tone"]) == "CROSS" ? "Cross " + row["CrossMode"] : row["Tone"];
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
    diagnostics.report(line, "tone \"" + hz + "\" Hz is none of the radio's 42 CTCSS tones: left out");
    return 0;
}

// The tone the channel transmits, of a row with no DCS code.  The radio has
// no tone squelch, so a tone only listened for is not kept.
int transmitted_tone(const Row& row, Diagnostics& diagnostics)
{
    const std::string mode = upper(row["Tone"]);
    if (mode.empty()) return 0;
    if (mode == "TONE") return tone_of(row.number("rToneFreq"), row.line(), diagnostics);
    if (mode == "TSQL") return tone_of(row.number("cToneFreq"), row.line(), diagnostics);
    if (mode == "TSQL-R") {
        diagnostics.report(row.line(), "reverse tone squelch (TSQL-R): the radio has none; converted without a tone");
        return 0;
    }
    if (mode == "CROSS") {
        const std::string cross = upper(row["CrossMode"]);
        const std::size_t arrow = cross.find("->");
        if (arrow != std::string::npos) {
            const std::string transmit = cross.substr(0, arrow), receive = cross.substr(arrow + 2);
            if (transmit == "TONE") return tone_of(row.number("rToneFreq"), row.line(), diagnostics);
            if (transmit.empty() && (receive == "TONE" || receive.empty())) return 0;
        }
        diagnostics.report(row.line(), "Cross tone \"" + row["CrossMode"] + "\": the tone transmitted is unknown; left out");
        return 0;
    }
    diagnostics.report(row.line(), "tone mode \"" + row["Tone"] + "\" is unknown: the tone is left out");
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
    const std::string duplex = row["Duplex"];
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
    const std::optional<std::int64_t> offset = frequency(row.number("Offset"), row.line(), "offset", diagnostics);
    if (!offset) {
        diagnostics.report(row.line(), "offset \"" + row["Offset"] + "\" is not in MHz: converted without an offset");
        return;
    }
    if (*offset == 0) return;
    const std::int64_t transmit = split ? *offset : duplex == "+" ? channel.receive_10hz + *offset : channel.receive_10hz - *offset;
    if (transmit <= 0) {
        diagnostics.report(row.line(), "offset " + duplex + row["Offset"] + " MHz goes below 0: converted without an offset");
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
    channel.receive_10hz = *frequency(row.number("Frequency"), row.line(), "frequency", diagnostics);
    channel.mode = *mode_letter(row["Mode"]);
    channel.tone = transmitted_tone(row, diagnostics);
    transmit(row, channel, diagnostics);
    channel.name = cp437_field(row["Name"], row.line(), "Name", diagnostics);
    channel.comment = cp437_field(row["Comment"], row.line(), "Comment", diagnostics);
    return channel;
}

// The fields of a row beyond the header's columns, which must be empty.
bool fits(const CsvRecord& record, std::size_t columns)
{
    if (record.fields.size() < columns) return false;
    return std::all_of(record.fields.begin() + static_cast<std::ptrdiff_t>(columns), record.fields.end(),
                       [](const std::string& f) { return trimmed(f).empty(); });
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

std::optional<std::vector<Channel>> channels_from_csv(std::string_view text, Diagnostics& diagnostics)
{
    // Commas, or the semicolons of a spreadsheet saved where the decimal
    // point is a comma: those whose header row names the columns a channel
    // list must have.
    CsvText csv = read_csv(text);
    bool semicolons = false;
    if (CsvText semicolon_separated = read_csv(text, ';'); !required_columns(csv) && required_columns(semicolon_separated)) {
        csv = std::move(semicolon_separated);
        semicolons = true;
    }
    if (csv.unclosed_quote_line != 0) {
        diagnostics.report(csv.unclosed_quote_line, "a quote opened here is never closed: the rest of the file would be one field");
        return std::nullopt;
    }
    if (csv.records.empty()) {
        diagnostics.report("no header row: this is no channel list");
        return std::nullopt;
    }
    const CsvRecord& header = csv.records.front();
    const Columns columns(header.fields);
    for (const std::string_view required : required_names) {
        if (columns.find(required) == columns.size()) {
            diagnostics.report(header.line, "the header row has no " + std::string(required) +
                                                " column (its names separated by commas or semicolons): this is no channel list");
            return std::nullopt;
        }
    }

    std::vector<Channel> channels;
    for (auto record = csv.records.begin() + 1; record != csv.records.end(); ++record) {
        if (blank(record->fields)) continue;
        if (!fits(*record, columns.size())) {
            diagnostics.report(record->line, "not converted: " + std::to_string(record->fields.size()) +
                                                 " fields where the header row has " + std::to_string(columns.size()));
            continue;
        }
        const Row row(columns, *record, semicolons);
        if (const std::string why = refusal(row); !why.empty()) {
            diagnostics.report(record->line, "not converted: " + why);
            continue;
        }
        channels.push_back(channel_of(row, diagnostics));
    }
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
