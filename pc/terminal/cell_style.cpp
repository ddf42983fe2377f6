#include "pc/terminal/cell_style.h"

#include <array>

#include "pc/terminal/curses_include.h"

namespace pc {
namespace {

// CGA colour numbers (IRGB, blue in bit 0) to curses colours (red in bit 0).
constexpr std::array<short, 8> curses_colour_of_cga = {
    COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};
static_assert(curses_colour_of_cga.size() == 8);

// How bright a CGA base colour looks (green brightest, blue darkest); decides
// which of text and background is the ink on a terminal without colours.
constexpr std::array<int, 8> brightness_of_cga = {0, 1, 6, 7, 3, 4, 9, 10};
static_assert(brightness_of_cga.size() == 8);

CellStyle mda_style(std::uint8_t attribute)
{
    CellStyle style;
    const int shape = attribute & 0x77;
    if (shape == 0x00) {
        style.blank = true;
        return style;
    }
    style.reverse = shape == 0x70;
    style.underline = shape == 0x01;
    style.bold = (attribute & 0x08) != 0;
    style.blink = (attribute & 0x80) != 0;
    return style;
}

}  // namespace

CellStyle cell_style(std::uint8_t attribute, bool monochrome_adapter, ColourDepth depth)
{
    if (monochrome_adapter) return mda_style(attribute);
    const int foreground = attribute & 0x0F;
    const int base = foreground & 0x07;
    const int background = (attribute >> 4) & 0x07;
    const bool bright = (foreground & 0x08) != 0;
    CellStyle style;
    if (depth != ColourDepth::none) style.background = curses_colour_of_cga[background];
    if (foreground == background) {
        style.blank = true;
        style.foreground = style.background;
        return style;
    }
    style.blink = (attribute & 0x80) != 0;
    switch (depth) {
    case ColourDepth::none:
        style.bold = bright;
        style.reverse = brightness_of_cga[background] > brightness_of_cga[base];
        break;
    case ColourDepth::sixteen:
        style.foreground = static_cast<short>(curses_colour_of_cga[base] + (bright ? 8 : 0));
        break;
    case ColourDepth::eight:
        if (base == background) {
            // Bold in the background's own colour vanishes on many terminals:
            // take the plain colour farthest from the background instead.
            style.foreground = background == 7 ? COLOR_BLACK : COLOR_WHITE;
        } else {
            style.foreground = curses_colour_of_cga[base];
            style.bold = bright;
        }
        break;
    }
    return style;
}

}  // namespace pc
