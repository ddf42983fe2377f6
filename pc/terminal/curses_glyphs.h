// How a code page 437 character is drawn on this terminal: as its Unicode
// character where the locale is UTF-8 and the character takes one column;
// else as its plain stand-in (pc/terminal/codepage437.h): a line-drawing symbol from
// the terminal's alternate character set where the terminal has that symbol
// (terminfo's acsc, keyed by the symbol's code in the VT100 line-drawing
// set), or the ASCII character curses itself draws for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/terminal/curses_include.h"

namespace pc {

class Glyphs {
public:
    // Pre: curses has read the terminal's description.
    explicit Glyphs(bool utf8);

    // The Unicode character, or L'\0' where the plain stand-in is drawn.
    wchar_t unicode(std::uint8_t code) const { return unicode_[code]; }
    // The plain stand-in for curses to draw (a line-drawing symbol as
    // curses's ACS character).
    chtype plain(std::uint8_t code) const;

    struct Bytes {
        std::string text;
        bool alternate_set = false;  // to be sent in the alternate character set
    };
    // What to send to the terminal for the character.
    Bytes bytes(std::uint8_t code) const;

private:
    std::array<wchar_t, 256> unicode_{};
    std::array<char, 128> line_drawing_{};  // acsc: the terminal's character for a VT100 code; 0: none
};

}  // namespace pc
