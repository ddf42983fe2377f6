// kovachan: channel lists of the radio programming tools (CSV) into kova's
// memory datafiles and VFO databases, and back.
//
//   kovachan [--force] [--for-tamber] INPUT OUTPUT
//
// The names give the direction: a .csv into a .MEM or a .DAT, or a .MEM or
// a .DAT into a .csv (in any case).  Nothing is written when nothing can be
// converted, and an existing file is only replaced with --force, all at once.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kovachan {

enum ExitStatus : int {
    all_converted = 0,      // every channel, as it was
    some_reported = 1,      // written, but something was reported on stderr
    usage_error = 2,        // the command line is wrong: nothing done
    nothing_converted = 3,  // the input cannot be read or holds nothing to convert: nothing written
    output_refused = 4,     // the output is there already, or cannot be written
};

// The program with its arguments (without its own name) and the date of the
// day; help and the summary go to `out`, the reports to `err`.
int run(const std::vector<std::string>& arguments, const std::string& today, std::ostream& out, std::ostream& err);

}  // namespace kovachan
