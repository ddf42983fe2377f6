// Code page 437: the pictures of chosen codes, the reverse lookup, and the
// plain stand-ins that keep frames looking like frames without UTF-8.
#include "pc/terminal/codepage437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

using pc::LineSymbol;

struct GlyphCase {
    std::uint8_t code;
    char32_t unicode;
    LineSymbol plain_symbol;
    char plain_ascii;  // when plain_symbol is none
};

// Control pictures, the frame characters the programs draw, blocks, blanks.
constexpr GlyphCase glyph_cases[] = {
    {0x00, U' ', LineSymbol::none, ' '},
    {0x01, U'☺', LineSymbol::none, 'o'},
    {0x03, U'♥', LineSymbol::none, '*'},
    {0x10, U'►', LineSymbol::right_arrow, 0},
    {0x18, U'↑', LineSymbol::up_arrow, 0},
    {0x1B, U'←', LineSymbol::left_arrow, 0},
    {0x1F, U'▼', LineSymbol::down_arrow, 0},
    {0x7F, U'⌂', LineSymbol::none, '^'},
    {0x82, U'é', LineSymbol::none, 'e'},
    {0xC9, U'╔', LineSymbol::upper_left, 0},    // 201
    {0xBB, U'╗', LineSymbol::upper_right, 0},   // 187
    {0xC8, U'╚', LineSymbol::lower_left, 0},    // 200
    {0xBC, U'╝', LineSymbol::lower_right, 0},   // 188
    {0xBA, U'║', LineSymbol::vertical, 0},      // 186
    {0xCD, U'═', LineSymbol::horizontal, 0},    // 205
    {0xCC, U'╠', LineSymbol::left_tee, 0},      // 204
    {0xB9, U'╣', LineSymbol::right_tee, 0},     // 185
    {0xD1, U'╤', LineSymbol::top_tee, 0},       // 209
    {0xCF, U'╧', LineSymbol::bottom_tee, 0},    // 207
    {0xB3, U'│', LineSymbol::vertical, 0},      // 179
    {0xC4, U'─', LineSymbol::horizontal, 0},    // 196
    {0xDB, U'█', LineSymbol::block, 0},         // 219
    {0xB0, U'░', LineSymbol::checkerboard, 0},  // 176
    {0xB1, U'▒', LineSymbol::checkerboard, 0},  // 177
    {0xB2, U'▓', LineSymbol::checkerboard, 0},  // 178
    {0xE3, U'π', LineSymbol::pi, 0},
    {0xFF, U' ', LineSymbol::none, ' '},
};

TEST(Codepage437, ChosenCodesHaveTheirPicturesAndStandIns)
{
    for (const GlyphCase& c : glyph_cases) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << int{c.code});
        EXPECT_EQ(pc::cp437_to_unicode(c.code), c.unicode);
        const pc::PlainGlyph plain = pc::cp437_plain_glyph(c.code);
        EXPECT_EQ(plain.symbol, c.plain_symbol);
        // Rows with a symbol hold 0 as a filler for the character, which is not compared.
        if (c.plain_symbol == LineSymbol::none) {
            EXPECT_EQ(plain.ascii, c.plain_ascii);
        }
    }
}

// Video memory is drawn, never interpreted: no code may become a control
// character on the terminal, in either form.
TEST(Codepage437, NoCodeDrawsAsAControlCharacter)
{
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << code);
        const char32_t unicode = pc::cp437_to_unicode(static_cast<std::uint8_t>(code));
        // Ruled out are the control characters below 20h, DEL at 7Fh and the second control block,
        // 80h to 9Fh.
        EXPECT_FALSE(unicode < 0x20 || (unicode >= 0x7F && unicode < 0xA0));
        const pc::PlainGlyph plain = pc::cp437_plain_glyph(static_cast<std::uint8_t>(code));
        if (plain.symbol == LineSymbol::none) {
            EXPECT_TRUE(plain.ascii >= ' ' && plain.ascii <= '~');
        }
    }
}

TEST(Codepage437, ReverseLookupFindsEveryPictureThatOneCodeHas)
{
    std::map<char32_t, int> codes_per_picture;
    // The first pass counts how many codes share a picture, since a shared picture cannot lead
    // back to each of its codes.
    for (int code = 0; code < 256; ++code) ++codes_per_picture[pc::cp437_to_unicode(static_cast<std::uint8_t>(code))];
    int unique = 0;
    for (int code = 0; code < 256; ++code) {
        const char32_t unicode = pc::cp437_to_unicode(static_cast<std::uint8_t>(code));
        if (codes_per_picture[unicode] != 1) continue;
        ++unique;
        SCOPED_TRACE(testing::Message() << "code " << std::hex << code);
        EXPECT_EQ(pc::unicode_to_cp437(unicode), code);
    }
    // Also proves that the loop above did not skip its checks: 256 codes less 3 blanks leave 253.
    EXPECT_EQ(unique, 253);  // all but the three blanks 00h, 20h, FFh
    EXPECT_EQ(pc::unicode_to_cp437(U' '), 0x20);
    EXPECT_EQ(pc::unicode_to_cp437(U'€'), std::nullopt);
    // Code 03h is drawn as a heart, so the control character U+0003 is no code's picture.
    EXPECT_EQ(pc::unicode_to_cp437(U'\u0003'), std::nullopt);
}

}  // namespace
