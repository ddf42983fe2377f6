#include "pc/terminal/curses_glyphs.h"

#include <cwchar>

#include "pc/terminal/codepage437.h"
#include "pc/terminal/terminfo_strings.h"

namespace pc {
namespace {

// The line-drawing symbols by their code in the VT100 line-drawing set
// (terminfo's acsc maps each to the terminal's own character, and curses's
// ACS characters are these), with the ASCII character curses draws on a
// terminal that has no such symbol.
struct LineCharacter {
    char vt100;
    char ascii;
};
constexpr std::array<LineCharacter, 26> line_characters = {{
    {'\0', ' '},                                     // LineSymbol::none: no symbol
    {'l', '+'}, {'k', '+'}, {'m', '+'}, {'j', '+'},  // corners
    {'t', '+'}, {'u', '+'}, {'w', '+'}, {'v', '+'},  // tees
    {'q', '-'}, {'x', '|'}, {'n', '+'},              // lines and cross
    {'0', '#'}, {'a', ':'}, {'`', '+'}, {'~', 'o'},  // block, checkerboard, diamond, bullet
    {'f', '\''}, {'g', '#'}, {'{', '*'}, {'}', 'f'}, // degree, plus-minus, pi, sterling
    {'y', '<'}, {'z', '>'},                          // less and greater or equal
    {',', '<'}, {'+', '>'}, {'-', '^'}, {'.', 'v'},  // arrows left, right, up, down
}};
static_assert(line_characters.size() == static_cast<std::size_t>(LineSymbol::down_arrow) + 1);

const LineCharacter& line_character(LineSymbol symbol)
{
    return line_characters[static_cast<std::size_t>(symbol)];
}

}  // namespace

Glyphs::Glyphs(bool utf8)
{
    for (std::size_t code = 0; code < unicode_.size(); ++code) {
        const auto glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(code)));
        // A glyph the locale thinks wide (or unknown) would shift the row.
        if (utf8 && ::wcwidth(glyph) == 1) unicode_[code] = glyph;
    }
    if (const char* acsc = terminfo_string("acsc"))
        for (const char* pair = acsc; pair[0] && pair[1]; pair += 2)
            if (static_cast<unsigned char>(pair[0]) < line_drawing_.size()) line_drawing_[static_cast<unsigned char>(pair[0])] = pair[1];
}

// curses's line-drawing characters exist only once it has read the
// terminal's description, so they are looked up at drawing time.
chtype Glyphs::plain(std::uint8_t code) const
{
    const PlainGlyph glyph = cp437_plain_glyph(code);
    if (glyph.symbol == LineSymbol::none) return static_cast<unsigned char>(glyph.ascii);
    return NCURSES_ACS(line_character(glyph.symbol).vt100);
}

Glyphs::Bytes Glyphs::bytes(std::uint8_t code) const
{
    Bytes bytes;
    const PlainGlyph plain = cp437_plain_glyph(code);
    const LineCharacter& line = line_character(plain.symbol);
    if (unicode_[code]) {
        append_cp437_as_utf8(bytes.text, code);
    } else if (plain.symbol == LineSymbol::none) {
        bytes.text = plain.ascii;
    } else if (const char drawn = line_drawing_[static_cast<unsigned char>(line.vt100)]) {
        bytes.alternate_set = true;
        bytes.text = drawn;
    } else {
        bytes.text = line.ascii;
    }
    return bytes;
}

}  // namespace pc
