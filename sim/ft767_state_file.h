// The state file of the simulated FT-767GX: what the radio keeps while it is
// switched off (its backed-up memory), so a practice session can pick up
// where the last one ended.
//
// A small text file, one item a line; blank lines and lines starting with
// '#' are skipped, words may be separated by any blanks, and case does not
// matter.  Frequencies are in 10 Hz units (145.03075 MHz is 14503075), the
// mode is LSB USB CW AM FM or FSK, the tone is the radio's tone code (0 for
// no tone, 21-62 for the tones):
//
//     VFO A 1425000 USB 0
//     VFO B 705000 LSB 0
//     MEM 3 14503075 FM 0          (memories 0 to 9)
//     CLARIFIER OFF 0 LSB 0        (on/off, then its reference channel)
//     OPERATING A                  (A, B or MEM: memory recall)
//     SELECTED 3                   (the selected memory)
//     SPLIT OFF
//     COVERAGE HAM                 (HAM or GENERAL)
//
// Items missing from a file keep the values they had.  CAT is not kept: the
// radio always starts with CAT off.  Saving writes a temporary file next to
// the state file and renames it over, so a crash never leaves half a file.
#pragma once

#include <string>

#include "sim/ft767.h"

namespace sim {

// Writes STATE to PATH.  On failure returns false with ERROR saying why.
bool save_state(const RadioState& state, const std::string& path, std::string& error);

// Reads PATH into STATE.  A missing file is no error and leaves STATE as it
// is.  A line that cannot be read fails the whole load: STATE is left as it
// was and ERROR names the file, the line number and what is wrong, with
// the file's bytes other than printable ASCII shown as \xHH (a backslash as
// \\), so that the message cannot act on a terminal.  What is not a plain
// file (a directory, a FIFO) fails the load without being waited on.
bool load_state(RadioState& state, const std::string& path, std::string& error);

}  // namespace sim
