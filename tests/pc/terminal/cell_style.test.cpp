// Attribute bytes as the terminal's cell styles, on terminals of 16, 8 and
// no colours, and for the monochrome adapter.
#include "pc/terminal/cell_style.h"

#include <gtest/gtest.h>

#include <ostream>

#include <curses.h>

namespace pc {
// Checks pc::cell_style against a table in which a row gives an attribute byte, the adapter, the
// colour depth and the style that must come out. The one test walks the table and compares whole
// CellStyle values, so a field that a row leaves out is expected at its default. The stream
// operator sits in namespace pc so that argument-dependent lookup finds it and gtest prints a
// failing style field by field.
std::ostream& operator<<(std::ostream& out, const CellStyle& s)
{
    return out << "{fg " << s.foreground << ", bg " << s.background << (s.bold ? ", bold" : "")
               << (s.blink ? ", blink" : "") << (s.underline ? ", underline" : "") << (s.reverse ? ", reverse" : "")
               << (s.blank ? ", blank" : "") << "}";
}
}  // namespace pc

namespace {

using pc::CellStyle;
using pc::ColourDepth;

struct StyleCase {
    std::uint8_t attribute;
    bool monochrome;
    ColourDepth depth;
    CellStyle expected;
};

// curses and the PC number their colours differently: red is 1 and blue 4 in curses, the other way
// round in an attribute byte. So 1Fh, whose background bits hold 1, expects COLOR_BLUE.
constexpr short black = COLOR_BLACK, blue = COLOR_BLUE, red = COLOR_RED, white = COLOR_WHITE;
constexpr short yellow = COLOR_YELLOW, cyan = COLOR_CYAN, bright_white = 15;

// The low four bits are the text, bits 4-6 the background and bit 7 the blink: CFh is text 15 on
// background 4, blinking. Text in its background's colour comes out blank and loses its blink, as
// F7h shows. With eight colours 7Fh would be white on white, so black text is expected instead.
// The monochrome adapter reverses 70h but not 71h.
const StyleCase style_cases[] = {
    // Colour adapter, 16 colours: bright foregrounds are colours 8-15.
    {0x1F, false, ColourDepth::sixteen, {.foreground = bright_white, .background = blue}},
    {0x04, false, ColourDepth::sixteen, {.foreground = red, .background = black}},
    {0xCF, false, ColourDepth::sixteen, {.foreground = bright_white, .background = red, .blink = true}},
    {0x00, false, ColourDepth::sixteen, {.foreground = black, .background = black, .blank = true}},
    {0x07, false, ColourDepth::sixteen, {.foreground = white, .background = black}},
    {0x70, false, ColourDepth::sixteen, {.foreground = black, .background = white}},
    {0x36, false, ColourDepth::sixteen, {.foreground = yellow, .background = cyan}},  // brown on cyan
    {0x08, false, ColourDepth::sixteen, {.foreground = 8, .background = black}},
    {0x77, false, ColourDepth::sixteen, {.foreground = white, .background = white, .blank = true}},
    {0xF7, false, ColourDepth::sixteen, {.foreground = white, .background = white, .blank = true}},
    // 8 colours: bright foregrounds become bold.
    {0x1F, false, ColourDepth::eight, {.foreground = white, .background = blue, .bold = true}},
    {0x04, false, ColourDepth::eight, {.foreground = red, .background = black}},
    {0xCF, false, ColourDepth::eight, {.foreground = white, .background = red, .bold = true, .blink = true}},
    {0x00, false, ColourDepth::eight, {.foreground = black, .background = black, .blank = true}},
    {0x08, false, ColourDepth::eight, {.foreground = white, .background = black}},   // not bold black
    {0x7F, false, ColourDepth::eight, {.foreground = black, .background = white}},
    // No colours: the brighter of text and background is the ink.
    {0x1F, false, ColourDepth::none, {.bold = true}},
    {0x70, false, ColourDepth::none, {.reverse = true}},
    {0x71, false, ColourDepth::none, {.reverse = true}},
    {0x07, false, ColourDepth::none, {}},
    {0x00, false, ColourDepth::none, {.blank = true}},
    // Monochrome adapter: MDA styles, whatever the terminal's colours.
    {0x07, true, ColourDepth::sixteen, {}},
    {0x00, true, ColourDepth::sixteen, {.blank = true}},
    {0x08, true, ColourDepth::sixteen, {.blank = true}},
    {0x80, true, ColourDepth::sixteen, {.blank = true}},
    {0x88, true, ColourDepth::sixteen, {.blank = true}},
    {0x70, true, ColourDepth::sixteen, {.reverse = true}},
    {0xF0, true, ColourDepth::sixteen, {.blink = true, .reverse = true}},
    {0x01, true, ColourDepth::sixteen, {.underline = true}},
    {0x09, true, ColourDepth::sixteen, {.bold = true, .underline = true}},
    {0x71, true, ColourDepth::sixteen, {}},
    {0x0F, true, ColourDepth::sixteen, {.bold = true}},
    {0x87, true, ColourDepth::sixteen, {.blink = true}},
    {0x17, true, ColourDepth::eight, {}},
};

TEST(CellStyle, AttributeBytesBecomeCellStyles)
{
    for (const StyleCase& c : style_cases) {
        // The attribute is widened to int because a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int{c.attribute} << (c.monochrome ? " mono" : "")
                                        << " depth " << static_cast<int>(c.depth));
        EXPECT_EQ(pc::cell_style(c.attribute, c.monochrome, c.depth), c.expected);
    }
}

}  // namespace
