// kova's and tamber's datafiles written from channels, and read back into
// them with the programs' own readers.
//
// A memory datafile (.MEM) gets ten lines after its nine header lines, one
// per memory channel 0-9; a channel with nothing to hold gets a line too
// short to be a record, which the loaders pass over, leaving the channel as
// it is.  A VFO database (.DAT) gets one record line per channel, at most
// 100.  The lines end with CR LF.  A record line:
//   .MEM  14694000 05 F 146.940   K0ABC tx 146.340 Denver
//   .DAT  14694000    F 146.940 - K0ABC T88.5 Denver
// Frequency in 10 Hz units (1-8), tone number (.MEM 10-11), mode letter
// (13), the frequency as shown (15-21: four decimals below 100 MHz, three
// from there on, cut), offset sign (.DAT 23), description (.MEM 25-74,
// .DAT 25-68, cut).
//
// Every record passes kova's band check.  A memory channel holds no offset,
// and a database record only kova's own offset of its band, as the sign:
// what those cannot say goes into the description ("tx" or "split" and the
// transmit frequency), so that the operator can set it up by hand.  A
// database has no tone column, so its tone goes there too ("T88.5").  Read
// back, the notes give the channel its tone and offset again, and the
// description its name and comment (convert/descriptions.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/channel.h"
#include "convert/diagnostics.h"

namespace kovachan {

enum class DatafileKind { memory, vfo_database };

// What the header lines say of where the file came from.
struct DatafileOrigin {
    std::string file_name;    // the datafile's own
    std::string source_name;  // the channel list's
    std::string date;         // of the conversion, as YYYY-MM-DD
};

struct Datafile {
    std::string text;
    std::size_t records = 0;
};

// The datafile of the channels, in their order, as many as it holds; what
// cannot be written is reported.  For tamber, a memory datafile leaves out
// the channels tamber's band check refuses (it has no 70 cm module);
// otherwise they are written, since kova loads them, and a note says so.
Datafile datafile_from_channels(const std::vector<Channel>& channels, DatafileKind kind, bool for_tamber,
                                   const DatafileOrigin& origin, Diagnostics& diagnostics);

// The channels of the records kova would use, read with its own readers:
// those it would refuse are reported and left out.  None when the file
// (a plain name, in `directory`) cannot be opened.
std::optional<std::vector<Channel>> channels_from_datafile(const std::string& directory, const std::string& name,
                                                           DatafileKind kind, Diagnostics& diagnostics);

}  // namespace kovachan
