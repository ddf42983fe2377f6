// Code page 437 tables: each code's Unicode picture and its plain stand-in.
//
// The Unicode table is the adapter's character generator written as text;
// the reverse lookup searches it (a typed character is rare, the table is
// small).  The plain table follows the same layout, eight codes a line.
#include "pc/terminal/codepage437.h"

#include <algorithm>
#include <array>

namespace pc {
namespace {

constexpr std::array<char32_t, 256> unicode_of_code = {
    U' ',  U'☺',  U'☻',  U'♥',  U'♦',  U'♣',  U'♠',  U'•',  // 00h
    U'◘',  U'○',  U'◙',  U'♂',  U'♀',  U'♪',  U'♫',  U'☼',  // 08h
    U'►',  U'◄',  U'↕',  U'‼',  U'¶',  U'§',  U'▬',  U'↨',  // 10h
    U'↑',  U'↓',  U'→',  U'←',  U'∟',  U'↔',  U'▲',  U'▼',  // 18h
    U' ',  U'!',  U'"',  U'#',  U'$',  U'%',  U'&',  U'\'', // 20h
    U'(',  U')',  U'*',  U'+',  U',',  U'-',  U'.',  U'/',  // 28h
    U'0',  U'1',  U'2',  U'3',  U'4',  U'5',  U'6',  U'7',  // 30h
    U'8',  U'9',  U':',  U';',  U'<',  U'=',  U'>',  U'?',  // 38h
    U'@',  U'A',  U'B',  U'C',  U'D',  U'E',  U'F',  U'G',  // 40h
    U'H',  U'I',  U'J',  U'K',  U'L',  U'M',  U'N',  U'O',  // 48h
    U'P',  U'Q',  U'R',  U'S',  U'T',  U'U',  U'V',  U'W',  // 50h
    U'X',  U'Y',  U'Z',  U'[',  U'\\', U']',  U'^',  U'_',  // 58h
    U'`',  U'a',  U'b',  U'c',  U'd',  U'e',  U'f',  U'g',  // 60h
    U'h',  U'i',  U'j',  U'k',  U'l',  U'm',  U'n',  U'o',  // 68h
    U'p',  U'q',  U'r',  U's',  U't',  U'u',  U'v',  U'w',  // 70h
    U'x',  U'y',  U'z',  U'{',  U'|',  U'}',  U'~',  U'⌂',  // 78h
    U'Ç',  U'ü',  U'é',  U'â',  U'ä',  U'à',  U'å',  U'ç',  // 80h
    U'ê',  U'ë',  U'è',  U'ï',  U'î',  U'ì',  U'Ä',  U'Å',  // 88h
    U'É',  U'æ',  U'Æ',  U'ô',  U'ö',  U'ò',  U'û',  U'ù',  // 90h
    U'ÿ',  U'Ö',  U'Ü',  U'¢',  U'£',  U'¥',  U'₧',  U'ƒ',  // 98h
    U'á',  U'í',  U'ó',  U'ú',  U'ñ',  U'Ñ',  U'ª',  U'º',  // A0h
    U'¿',  U'⌐',  U'¬',  U'½',  U'¼',  U'¡',  U'«',  U'»',  // A8h
    U'░',  U'▒',  U'▓',  U'│',  U'┤',  U'╡',  U'╢',  U'╖',  // B0h
    U'╕',  U'╣',  U'║',  U'╗',  U'╝',  U'╜',  U'╛',  U'┐',  // B8h
    U'└',  U'┴',  U'┬',  U'├',  U'─',  U'┼',  U'╞',  U'╟',  // C0h
    U'╚',  U'╔',  U'╩',  U'╦',  U'╠',  U'═',  U'╬',  U'╧',  // C8h
    U'╨',  U'╤',  U'╥',  U'╙',  U'╘',  U'╒',  U'╓',  U'╫',  // D0h
    U'╪',  U'┘',  U'┌',  U'█',  U'▄',  U'▌',  U'▐',  U'▀',  // D8h
    U'α',  U'ß',  U'Γ',  U'π',  U'Σ',  U'σ',  U'µ',  U'τ',  // E0h
    U'Φ',  U'Θ',  U'Ω',  U'δ',  U'∞',  U'φ',  U'ε',  U'∩',  // E8h
    U'≡',  U'±',  U'≥',  U'≤',  U'⌠',  U'⌡',  U'÷',  U'≈',  // F0h
    U'°',  U'∙',  U'·',  U'√',  U'ⁿ',  U'²',  U'■',  U' ',  // F8h
};
static_assert(unicode_of_code.size() == 256);
// No control character (C0, DEL, C1) and nothing beyond the Basic Multilingual Plane.
static_assert(std::ranges::all_of(unicode_of_code, [](char32_t c) { return (c >= U' ' && c < 0x7F) || (c >= 0xA0 && c < 0x10000); }));

constexpr PlainGlyph a(char ascii) { return {LineSymbol::none, ascii}; }

// Short names keep the plain table in the layout of the one above.
using S = LineSymbol;
constexpr PlainGlyph ul{S::upper_left}, ur{S::upper_right}, ll{S::lower_left}, lr{S::lower_right};
constexpr PlainGlyph lt{S::left_tee}, rt{S::right_tee}, tt{S::top_tee}, bt{S::bottom_tee};
constexpr PlainGlyph hl{S::horizontal}, vl{S::vertical}, cr{S::cross};
constexpr PlainGlyph bk{S::block}, ck{S::checkerboard}, dm{S::diamond}, bu{S::bullet};
constexpr PlainGlyph dg{S::degree}, pm{S::plus_minus}, pi{S::pi}, st{S::sterling};
constexpr PlainGlyph le{S::less_equal}, ge{S::greater_equal};
constexpr PlainGlyph la{S::left_arrow}, ra{S::right_arrow}, ua{S::up_arrow}, da{S::down_arrow};

constexpr std::array<PlainGlyph, 256> plain_of_code = {
    a(' '),  a('o'),  a('o'),  a('*'),  dm,      a('*'),  a('*'),  bu,      // 00h
    a('#'),  a('o'),  a('#'),  a('*'),  a('*'),  a('*'),  a('*'),  a('*'),  // 08h
    ra,      la,      a('|'),  a('!'),  a('P'),  a('S'),  a('-'),  a('|'),  // 10h
    ua,      da,      ra,      la,      ll,      a('-'),  ua,      da,      // 18h
    a(' '),  a('!'),  a('"'),  a('#'),  a('$'),  a('%'),  a('&'),  a('\''), // 20h
    a('('),  a(')'),  a('*'),  a('+'),  a(','),  a('-'),  a('.'),  a('/'),  // 28h
    a('0'),  a('1'),  a('2'),  a('3'),  a('4'),  a('5'),  a('6'),  a('7'),  // 30h
    a('8'),  a('9'),  a(':'),  a(';'),  a('<'),  a('='),  a('>'),  a('?'),  // 38h
    a('@'),  a('A'),  a('B'),  a('C'),  a('D'),  a('E'),  a('F'),  a('G'),  // 40h
    a('H'),  a('I'),  a('J'),  a('K'),  a('L'),  a('M'),  a('N'),  a('O'),  // 48h
    a('P'),  a('Q'),  a('R'),  a('S'),  a('T'),  a('U'),  a('V'),  a('W'),  // 50h
    a('X'),  a('Y'),  a('Z'),  a('['),  a('\\'), a(']'),  a('^'),  a('_'),  // 58h
    a('`'),  a('a'),  a('b'),  a('c'),  a('d'),  a('e'),  a('f'),  a('g'),  // 60h
    a('h'),  a('i'),  a('j'),  a('k'),  a('l'),  a('m'),  a('n'),  a('o'),  // 68h
    a('p'),  a('q'),  a('r'),  a('s'),  a('t'),  a('u'),  a('v'),  a('w'),  // 70h
    a('x'),  a('y'),  a('z'),  a('{'),  a('|'),  a('}'),  a('~'),  a('^'),  // 78h
    a('C'),  a('u'),  a('e'),  a('a'),  a('a'),  a('a'),  a('a'),  a('c'),  // 80h
    a('e'),  a('e'),  a('e'),  a('i'),  a('i'),  a('i'),  a('A'),  a('A'),  // 88h
    a('E'),  a('a'),  a('A'),  a('o'),  a('o'),  a('o'),  a('u'),  a('u'),  // 90h
    a('y'),  a('O'),  a('U'),  a('c'),  st,      a('Y'),  a('P'),  a('f'),  // 98h
    a('a'),  a('i'),  a('o'),  a('u'),  a('n'),  a('N'),  a('a'),  a('o'),  // A0h
    a('?'),  a('-'),  a('-'),  a('%'),  a('%'),  a('!'),  a('<'),  a('>'),  // A8h
    ck,      ck,      ck,      vl,      rt,      rt,      rt,      ur,      // B0h
    ur,      rt,      vl,      ur,      lr,      lr,      lr,      ur,      // B8h
    ll,      bt,      tt,      lt,      hl,      cr,      lt,      lt,      // C0h
    ll,      ul,      bt,      tt,      lt,      hl,      cr,      bt,      // C8h
    bt,      tt,      tt,      ll,      ll,      ul,      ul,      cr,      // D0h
    cr,      lr,      ul,      bk,      bk,      bk,      bk,      bk,      // D8h
    a('a'),  a('B'),  a('G'),  pi,      a('E'),  a('s'),  a('u'),  a('t'),  // E0h
    a('O'),  a('O'),  a('O'),  a('d'),  a('8'),  a('o'),  a('e'),  a('n'),  // E8h
    a('='),  pm,      ge,      le,      a('|'),  a('|'),  a('/'),  a('~'),  // F0h
    dg,      a('.'),  a('.'),  a('V'),  a('n'),  a('2'),  bk,      a(' '),  // F8h
};
static_assert(plain_of_code.size() == 256);

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code)
{
    return unicode_of_code[code];
}

void append_cp437_as_utf8(std::string& text, std::uint8_t code)
{
    // Every picture lies in the Basic Multilingual Plane: at most 3 bytes.
    const char32_t c = unicode_of_code[code];
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t character)
{
    if (character >= U' ' && character <= U'~') return static_cast<std::uint8_t>(character);
    for (std::size_t code = 0; code < unicode_of_code.size(); ++code)
        if (unicode_of_code[code] == character) return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

PlainGlyph cp437_plain_glyph(std::uint8_t code)
{
    return plain_of_code[code];
}

}  // namespace pc
