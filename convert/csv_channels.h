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
//
// Writing gives the tools' usual columns: the tone as Tone and rToneFreq,
// where the channel transmits as Duplex and Offset, its name and comment as
// Name and Comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/channel.h"
#include "convert/diagnostics.h"

namespace kovachan {

// The channels of a channel list, in its order; none when the text is no
// channel list (no header naming Frequency and Mode, or a quote left open),
// which is reported.
std::optional<std::vector<Channel>> channels_from_csv(std::string_view text, Diagnostics& diagnostics);

std::string csv_from_channels(const std::vector<Channel>& channels);

}  // namespace kovachan
