// The terminal of the tests: no screen, no keys.
//
// It keeps the last picture it was given, so a test reads the cells the
// program drew, and counts what a real terminal would have had to draw:
// the cells that changed in each present (through the same difference logic
// as the curses terminal) and the bells.  Its size is 80x25 until a test
// makes it another; smaller, the screen is hidden.  A test may see each
// picture as it comes.
#pragma once

#include "pc/terminal/terminal.h"

#include <functional>
#include <optional>

namespace pc {

class HeadlessTerminal final : public Terminal {
public:
    void present(const ScreenImage& image) override;
    bool size_changed() const override { return size_changed_; }
    int input_fd() const override { return -1; }
    TerminalInput read_input() override { return {}; }
    void bell() override { ++bell_count_; }
    void restore() override {}
    bool screen_hidden() override { return columns_ < screen_columns || rows_ < screen_rows; }

    // The window is resized: the next picture is due even if nothing changed.
    void resize(int columns, int rows)
    {
        columns_ = columns;
        rows_ = rows;
        size_changed_ = true;
    }

    // The last picture presented; empty before the first.
    const std::optional<ScreenImage>& last_picture() const { return last_picture_; }
    int present_count() const { return present_count_; }
    // Cells that differed from the picture before (all of them the first time).
    int cells_changed_by_last_present() const { return cells_changed_by_last_present_; }
    long total_cells_changed() const { return total_cells_changed_; }
    int bell_count() const { return bell_count_; }
    // Called with each picture as it is presented.
    std::function<void(const ScreenImage&)> on_present;

private:
    std::optional<ScreenImage> last_picture_;
    int present_count_ = 0;
    int cells_changed_by_last_present_ = 0;
    long total_cells_changed_ = 0;
    int bell_count_ = 0;
    int columns_ = screen_columns, rows_ = screen_rows;
    bool size_changed_ = false;
};

}  // namespace pc
