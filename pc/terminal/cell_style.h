// How a cell of the text screen looks on the terminal: its attribute byte
// as the terminal's own style (colours, brightness, blink, underline,
// reverse video), for the colour adapter on terminals of 16, 8 or no
// colours, and for the monochrome adapter.
#pragma once

#include <cstdint>

namespace pc {

// How many colours the terminal can show, as the cell styles use them.
enum class ColourDepth {
    none,     // no colours: brightness and reverse video only
    eight,    // bright foregrounds become bold
    sixteen,  // bright foregrounds are colours 8-15
};

// How one cell looks on the terminal.  Colours are curses colour numbers;
// -1 where the terminal's own colours are used (monochrome).
struct CellStyle {
    short foreground = -1;
    short background = -1;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool blank = false;  // draw a space: the text is invisible
    bool operator==(const CellStyle&) const = default;
};

// The style for an attribute byte.  On the colour adapter: bit 7 blink,
// bits 4-6 background, bits 0-3 foreground (IRGB).  A foreground equal to
// the background hides the text.  On the monochrome adapter (video mode 7)
// the byte selects an MDA style: 00h/08h/80h/88h invisible, 70h reverse, a
// low nibble of 1 on background 0 underlined, bit 3 bold, bit 7 blink.
CellStyle cell_style(std::uint8_t attribute, bool monochrome_adapter, ColourDepth depth);

}  // namespace pc
