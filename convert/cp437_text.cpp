#include "convert/cp437_text.h"

#include <cstdint>
#include <optional>

#include "pc/character_set.h"

namespace kovachan {
namespace {

constexpr char replacement = '?';

// The character of the UTF-8 sequence at `pos`, which moves past it; none
// for a byte that starts no well-formed sequence (`pos` then moves one
// byte on).  Overlong forms and surrogates are not well-formed.
std::optional<char32_t> next_character(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<std::uint8_t>(text[pos++]);
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t character = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        character = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + static_cast<std::size_t>(length - 1) > text.size()) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const auto continuation = static_cast<std::uint8_t>(text[pos + static_cast<std::size_t>(i - 1)]);
        if ((continuation & 0xC0) != 0x80) return std::nullopt;
        character = character << 6 | (continuation & 0x3F);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < shortest[length] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    pos += static_cast<std::size_t>(length - 1);
    return character;
}

}  // namespace

Cp437Text to_cp437(std::string_view utf8)
{
    Cp437Text text;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> character = next_character(utf8, pos);
        if (character && (*character < 0x20 || *character == 0x7F)) {
            text.bytes += ' ';
            continue;
        }
        const std::optional<std::uint8_t> code = character ? pc::unicode_to_cp437(*character) : std::nullopt;
        if (!code || *code < 0x20 || *code == 0x7F) {
            text.bytes += replacement;
            text.replaced = true;
            continue;
        }
        text.bytes += static_cast<char>(*code);
    }
    return text;
}

std::string to_utf8(std::string_view cp437)
{
    std::string text;
    for (const char byte : cp437) pc::append_cp437_as_utf8(text, static_cast<std::uint8_t>(byte));
    return text;
}

}  // namespace kovachan
