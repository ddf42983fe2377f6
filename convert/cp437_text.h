// Descriptions between a channel list's UTF-8 and the code page 437 bytes
// of the datafiles, which kova puts on its screen byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace kovachan {

struct Cp437Text {
    std::string bytes;
    bool replaced = false;  // some character became '?'
};

// A character the screen has becomes its code; a control character (a line
// end or a tab inside a quoted field) a blank.  A character the screen does
// not have, and a byte that is not UTF-8, become '?'.  No code below 20h
// and no 7Fh is ever written: on the screen they are pictures, but in a
// datafile CR and LF end a line and 1Ah ends the file.
Cp437Text to_cp437(std::string_view utf8);

// The pictures of the codes, as UTF-8.
std::string to_utf8(std::string_view cp437);

}  // namespace kovachan
