// One pass over the rows, opening a run at the first differing cell and
// closing it at the next equal one (or at the row's end).
#include "pc/terminal/screen_diff.h"

namespace pc {

std::vector<ChangedRun> changed_runs(const ScreenImage* last_sent, const ScreenImage& next)
{
    std::vector<ChangedRun> runs;
    const bool everything = !last_sent || last_sent->monochrome != next.monochrome;
    for (int row = 0; row < screen_rows; ++row) {
        if (everything) {
            runs.push_back({row, 0, screen_columns});
            continue;
        }
        const std::size_t row_start = static_cast<std::size_t>(row * screen_columns);
        int run_start = -1;
        for (int column = 0; column <= screen_columns; ++column) {
            const bool changed = column < screen_columns &&
                                 last_sent->words[row_start + static_cast<std::size_t>(column)] !=
                                     next.words[row_start + static_cast<std::size_t>(column)];
            if (changed && run_start < 0) {
                run_start = column;
            } else if (!changed && run_start >= 0) {
                runs.push_back({row, run_start, column - run_start});
                run_start = -1;
            }
        }
    }
    return runs;
}

}  // namespace pc
