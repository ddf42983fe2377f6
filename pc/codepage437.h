// Code page 437: the character set the PC's video adapter draws.
//
// Every one of the 256 codes in video memory is a picture, the control codes
// included: 01h is a smiling face, 1Ah an arrow, 7Fh a house.  Only 00h and
// FFh look blank.  One table gives the Unicode character of each picture; the
// reverse lookup turns a typed non-ASCII character back into its code.
//
// Terminals without a UTF-8 locale cannot show those characters, so each code
// also has a plain stand-in: a line-drawing symbol of the terminal's
// alternate character set (frames still look like frames, blocks like
// blocks), or a printable ASCII character.  The stand-ins never contain a
// control character, so nothing in video memory can act on the terminal.
// This file knows nothing of curses; the curses terminal turns each symbol
// into its own line-drawing character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The Unicode character the adapter draws for a code.  Never a control
// character: 00h and FFh give a space.
char32_t cp437_to_unicode(std::uint8_t code);

// Appends the picture of a code to a UTF-8 text: 1 to 3 bytes, never a
// control character.
void append_cp437_as_utf8(std::string& text, std::uint8_t code);

// The code whose picture is this character, if there is one.  A space gives
// 20h (not 00h or FFh).
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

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
