// Counting the difference, then keeping the picture.
#include "pc/terminal/terminal_headless.h"

#include "pc/terminal/screen_diff.h"

namespace pc {

void HeadlessTerminal::present(const ScreenImage& image)
{
    int changed = 0;
    for (const ChangedRun& run : changed_runs(last_picture_ ? &*last_picture_ : nullptr, image))
        changed += run.length;
    cells_changed_by_last_present_ = changed;
    total_cells_changed_ += changed;
    ++present_count_;
    size_changed_ = false;
    last_picture_ = image;
    if (on_present) on_present(image);
}

}  // namespace pc
