// A cell as curses draws it: its character (a space where the text is
// invisible), colour pair and attributes.
//
// Colour pairs are allocated once at opening, one per (foreground,
// background) the styles can ask for, so drawing never runs out:
//
//   depth     pairs                      pair number
//   sixteen   fg 0-15 x bg 0-7 (128)     1 + bg * 16 + fg
//   eight     fg 0-7 x bg 0-7, fg != bg  bg * 8 + fg   (never pair 0)
//
// A blank cell is a space, drawn with any foreground other than its
// background, so black-on-black never needs a pair of its own.
#pragma once

#include <cstdint>

#include "pc/terminal/cell_style.h"
#include "pc/terminal/curses_include.h"

namespace pc {

// Starts the terminal's colours and allocates the pairs; returns the depth
// the styles can use.  Pre: curses has read the terminal's description.
ColourDepth start_colours();

struct CellLook {
    std::uint8_t code;
    short pair;
    attr_t attributes;
};

// The look of a video memory word (attribute << 8 | character).
CellLook cell_look(std::uint16_t word, bool monochrome_adapter, ColourDepth depth);

}  // namespace pc
