// The bytes that bring a terminal showing one picture to the next: only the
// runs of cells that changed, as the terminal's own strings (from terminfo,
// through curses's terminfo level), past curses's own drawing, which would
// reset the style after every refresh and so cost the clock's second more
// than the digit it changes.
//
// An update costs what it changes: a cursor move to each run (none where
// the cursor already is), a style only where it differs from the one the
// terminal is in (it stays set between updates), the glyphs, and the move
// back to the program's cursor.  A short unchanged gap between two runs of
// a row is drawn again where that costs less than the move over it, and a
// long stretch of blanks is erased rather than written.
//
// The writer keeps track of where the terminal's cursor is; whoever lets
// curses draw tells it where curses left the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/terminal/cell_style.h"
#include "pc/terminal/curses_glyphs.h"
#include "pc/terminal/screen_diff.h"
#include "pc/terminal/terminal.h"
#include "pc/terminal/curses_include.h"

namespace pc {

class ChangeWriter {
public:
    // A place on the terminal, 0-based; row -1: not known.
    struct Position {
        int row = -1;
        int column = -1;
        bool operator==(const Position&) const = default;
    };

    // Pre: curses has read the terminal's description; `glyphs` outlives
    // the writer.
    ChangeWriter(SCREEN* screen, ColourDepth depth, const Glyphs& glyphs);

    // The bytes that draw `runs` of `image` and leave the cursor at the
    // image's cursor.
    std::string changes(const ScreenImage& image, const std::vector<ChangedRun>& runs);
    // The bytes that move the cursor to `to`; none where it is already.
    std::string move_to(Position to);

    Position cursor() const { return cursor_; }
    // The terminal's cursor is at `at`: curses drew and left it there.
    void cursor_is_at(Position at) { cursor_ = at; }
    // How wide the terminal is: a cell written in its last column moves the
    // cursor past the end.
    void set_width(int columns) { columns_ = columns; }

private:
    bool cheaper_drawn_than_passed(const ScreenImage& image, const ChangedRun& run, const ChangedRun& next) const;
    void put_cells(std::string& out, const ScreenImage& image, int row, int from_column, int to_column);
    bool erasable(std::uint16_t word, bool monochrome) const;
    std::size_t move_length(Position to) const;
    void move_cursor(std::string& out, Position to);
    void put_cell(std::string& out, std::uint16_t word, bool monochrome);
    void set_style(std::string& out, attr_t attributes, short pair);

    SCREEN* screen_;
    ColourDepth depth_;
    const Glyphs& glyphs_;
    const char* cursor_address_;    // cup
    const char* erase_characters_;  // ech: blanks from the cursor on, which stays
    bool erases_in_colour_;         // bce: erased cells take the background colour set
    bool moves_keep_style_;         // msgr: the cursor may move with a style set
    Position cursor_;               // where the terminal's cursor is
    int columns_ = screen_columns;
};

}  // namespace pc
