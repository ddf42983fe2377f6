// Code page 437 on every terminal: the pictures of the character set
// (pc/character_set.h), and for terminals without a UTF-8 locale, which
// cannot show them, a plain stand-in for each code: a line-drawing symbol of
// the terminal's alternate character set (frames still look like frames,
// blocks like blocks), or a printable ASCII character.  The stand-ins never
// contain a control character, so nothing in video memory can act on the
// terminal.  This file knows nothing of curses; the curses terminal turns
// each symbol into its own line-drawing character.
#pragma once

#include <cstdint>

#include "pc/character_set.h"

namespace pc {

// The line-drawing and block symbols every text terminal's alternate
// character set has.  Double lines have no symbols of their own there: they
// are drawn as single ones.
enum class LineSymbol : std::uint8_t {
    none,  // not a symbol: draw the ASCII character instead
    upper_left, upper_right, lower_left, lower_right,  // ┌ ┐ └ ┘
    left_tee, right_tee, top_tee, bottom_tee,          // ├ ┤ ┬ ┴
    horizontal, vertical, cross,                        // ─ │ ┼
    block, checkerboard,                                // █ ▒
    diamond, bullet, degree, plus_minus, pi, sterling,
    less_equal, greater_equal,
    left_arrow, right_arrow, up_arrow, down_arrow,
};

// What to draw for a code on a terminal that cannot show its Unicode
// character: the symbol, or where symbol is none, ascii (always printable).
struct PlainGlyph {
    LineSymbol symbol = LineSymbol::none;
    char ascii = ' ';
};

PlainGlyph cp437_plain_glyph(std::uint8_t code);

}  // namespace pc
