#include "pc/terminal/curses_cell_look.h"

namespace pc {
namespace {

short pair_number(int foreground, int background, ColourDepth depth)
{
    return static_cast<short>(depth == ColourDepth::sixteen ? 1 + background * 16 + foreground
                                                            : background * 8 + foreground);
}

short colour_pair(const CellStyle& style, ColourDepth depth)
{
    if (depth == ColourDepth::none || style.background < 0) return 0;
    const int foreground = style.blank ? style.background ^ 7 : style.foreground;
    return pair_number(foreground, style.background, depth);
}

attr_t attributes_of(const CellStyle& style)
{
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.underline) attributes |= A_UNDERLINE;
    if (style.reverse) attributes |= A_REVERSE;
    return attributes;
}

}  // namespace

ColourDepth start_colours()
{
    if (!has_colors() || start_color() == ERR) return ColourDepth::none;
    ColourDepth depth = ColourDepth::none;
    if (COLORS >= 16 && COLOR_PAIRS > 128)
        depth = ColourDepth::sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
        depth = ColourDepth::eight;
    const int foregrounds = depth == ColourDepth::sixteen ? 16 : 8;
    for (int background = 0; depth != ColourDepth::none && background < 8; ++background) {
        for (int foreground = 0; foreground < foregrounds; ++foreground) {
            if (depth == ColourDepth::eight && foreground == background) continue;
            init_pair(pair_number(foreground, background, depth), static_cast<short>(foreground),
                      static_cast<short>(background));
        }
    }
    return depth;
}

CellLook cell_look(std::uint16_t word, bool monochrome_adapter, ColourDepth depth)
{
    const CellStyle style = cell_style(static_cast<std::uint8_t>(word >> 8), monochrome_adapter, depth);
    return {static_cast<std::uint8_t>(style.blank ? ' ' : word & 0xFF), colour_pair(style, depth), attributes_of(style)};
}

}  // namespace pc
