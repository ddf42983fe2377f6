// Channel lists as the radio programming tools exchange them: CSV with a
// header row naming its columns (Location, Name, Frequency, Duplex, Offset,
// Tone, rToneFreq, cToneFreq, DtcsCode, ..., CrossMode, Mode, ..., Comment).
//
// Reading finds the columns by their names, in any order and any case, and
// ignores the others; only Frequency and Mode must be there.  The fields are
// separated by commas, or by semicolons as spreadsheet programs save a list
// where the decimal point is a comma (its numbers then have one).  Each row
// becomes a channel as far as the radio can hold it:
//   Frequency  MHz, rounded (and reported) to the radio's 10 Hz steps
//   Mode       FM NFM -> F, AM NAM -> A, USB -> U, LSB -> L, CW CWR -> C,
//              RTTY RTTYR FSK -> K; a digital or wide FM mode cannot be held
//   Tone       the tone transmitted (Tone: rToneFreq, TSQL: cToneFreq,
//              Cross: the transmit side) as one of the 42 tones, or left out;
//              a DCS code on either side cannot be held
//   Duplex     "+" / "-" with Offset, or "split" with Offset the transmit
//              frequency; "off" for a channel that must not transmit
// A row the radio cannot hold is reported with its line and left out.
// The list is read in passes, a row at a time (the separator first, then
// the rows), never held whole.
//
// Writing gives the tools' usual columns: the tone as Tone and rToneFreq,
// where the channel transmits as Duplex and Offset, its name and comment as
// Name and Comment.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/channel.h"
#include "convert/csv.h"
#include "convert/diagnostics.h"

namespace kovachan {

// The separator a channel list is read with: commas, or the semicolons of a
// spreadsheet saved where the decimal point is a comma, whichever makes the
// text a channel list (a header row naming Frequency and Mode, no quote left
// open), commas when both do.  None when neither does, which is reported as
// the commas show it.  `rows` gets how many records follow the header: at
// least as many as the channels it may hold.  Reads the whole list.
std::optional<char> list_separator(TextSource& list, Diagnostics& diagnostics, std::size_t& rows);

// The channels of a channel list, one at a time, read with its separator
// from its beginning: of each row only the columns a channel takes are
// kept, each to at most field_limit bytes, so that a list of any size costs
// no more than one row.  The rows the radio cannot hold are reported, and
// starting a row settles the reports of the rows before it
// (Diagnostics::settle_before): whoever takes a channel reports on it
// before asking for the next.
class ChannelListReader {
public:
    // A field is kept to this many bytes; a longer one reads as the kept
    // part and "...", so that no number is taken from part of a field.  The
    // datafiles hold at most 50 characters of a description.
    static constexpr std::size_t field_limit = 64 * 1024;

    ChannelListReader(TextSource& list, char separator, Diagnostics& diagnostics);
    // The next channel the radio can hold; none at the end of the list.
    std::optional<Channel> next();

    enum Column : std::size_t { frequency, mode, name, comment, duplex, offset, tone, rtone, ctone, cross_mode, columns };

private:
    bool read_row();

    CsvReader reader_;
    bool decimal_comma_;
    Diagnostics& diagnostics_;
    bool header_ = false;
    std::size_t header_fields_ = 0;
    static constexpr std::size_t no_field = static_cast<std::size_t>(-1);
    std::array<std::size_t, columns> index_{};  // each column's field in the header, or no_field
    // The row at hand.
    std::array<CsvField, columns> fields_{};
    CsvField other_;
    std::size_t row_fields_ = 0;
    bool row_blank_ = true, extra_fields_blank_ = true, empty_line_ = false;
};

// The channels of a channel list in memory, in its order; none when the text
// is no channel list, which is reported.
std::optional<std::vector<Channel>> channels_from_csv(std::string_view text, Diagnostics& diagnostics);

std::string csv_from_channels(const std::vector<Channel>& channels);

}  // namespace kovachan
