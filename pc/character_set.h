// Code page 437, the PC's character set: the picture the video adapter draws
// for each code, as Unicode, and back.
//
// Every one of the 256 codes is a picture, the control codes included: 01h
// is a smiling face, 1Ah an arrow, 7Fh a house.  Only 00h and FFh look
// blank.  The system's texts and datafiles are in this character set: the
// terminal draws it, and the channel-list converter turns it into UTF-8 and
// back, so it is part of what the system and its tools may include of the
// stand-in.  The tables are in pc/terminal/codepage437.cpp.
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

}  // namespace pc
