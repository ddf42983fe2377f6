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
// transmit frequency), so that the operator can set it up by hand, and is
// reported, since the radio does not get it from the record.  A database
// has no tone column, so its tone goes there too ("T88.5").  Read back, the
// notes give the channel its tone and offset again, and the description its
// name and comment (convert/descriptions.h); a description that would read
// back otherwise (a word of its name that looks like a note) is reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/channel.h"
#include "convert/csv.h"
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
    std::vector<int> lines;  // the line each record came from, in their order
};

// A datafile written a channel at a time, in their order, as many as it
// holds; what cannot be written is reported.  For tamber, a memory datafile
// leaves out the channels tamber's band check refuses (it has no 70 cm
// module); otherwise they are written, since kova loads them, and a note
// says so.  It holds its records and nothing of the channels past them.
class DatafileWriter {
public:
    // The channels past what the datafile holds are reported as one, at the
    // first of them when a reading before counted them (`left_out`), else
    // once they are all there (finish).
    DatafileWriter(DatafileKind kind, bool for_tamber, Diagnostics& diagnostics,
                   std::optional<std::size_t> left_out = std::nullopt);
    void add(const Channel& channel);
    // The channels that did not fit, so far.
    std::size_t left_out() const { return left_out_; }
    Datafile finish(const DatafileOrigin& origin);

private:
    void report_left_out(std::size_t count);

    DatafileKind kind_;
    bool for_tamber_;
    Diagnostics& diagnostics_;
    std::optional<std::size_t> counted_;
    std::vector<std::string> records_;
    std::vector<int> lines_, tamber_refuses_;
    std::size_t left_out_ = 0;
    int first_left_out_ = 0;
};

Datafile datafile_from_channels(const std::vector<Channel>& channels, DatafileKind kind, bool for_tamber,
                                const DatafileOrigin& origin, Diagnostics& diagnostics);

// The datafile of a channel list, read in passes from its source: its
// separator (convert/csv_channels.h), then, when it has more rows than the
// datafile holds, how many channels are left out, then the channels; none
// when it is no channel list.  It holds one row at a time, and with a
// Diagnostics that tells its lines as they come, a list of any size costs no
// more than that.
std::optional<Datafile> datafile_from_list(TextSource& list, DatafileKind kind, bool for_tamber,
                                           const DatafileOrigin& origin, Diagnostics& diagnostics);

// The channels of the records kova would use, read with its own readers:
// those it would refuse are reported and left out.  None when the file
// (a plain name, in `directory`) cannot be opened.
std::optional<std::vector<Channel>> channels_from_datafile(const std::string& directory, const std::string& name,
                                                           DatafileKind kind, Diagnostics& diagnostics);

}  // namespace kovachan
