// What changed between two pictures of the text screen.
//
// A renderer keeps the last picture it sent and draws only the runs of cells
// whose word (character and attribute) differs in the next one.  Without a
// last picture (the first one, or after the terminal was resized or cleared)
// every row is one run of the full width.  A change of adapter (colour to
// monochrome) changes what every attribute means, so it too counts as
// everything.  The cursor is not part of the difference: the renderer
// compares it on its own.
#pragma once

#include "pc/terminal/terminal.h"

#include <vector>

namespace pc {

struct ChangedRun {
    int row = 0;
    int first_column = 0;
    int length = 0;
    bool operator==(const ChangedRun&) const = default;
};

// The maximal runs of changed cells, row by row, left to right.
// last_sent may be null: then everything has changed.
std::vector<ChangedRun> changed_runs(const ScreenImage* last_sent, const ScreenImage& next);

}  // namespace pc
