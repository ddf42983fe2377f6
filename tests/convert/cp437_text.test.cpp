// Descriptions between UTF-8 and code page 437: what the screen has, what it
// has not, and the control codes that never reach a datafile.
#include "convert/cp437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    const char* utf8;
    std::string cp437;
    bool replaced;
};

const TextCase text_cases[] = {
    {"K0ABC Denver", "K0ABC Denver", false},
    {"Z\xC3\xBCrich \xC2\xB0", "Z\x81rich \xF8", false},          // ü and °, which the screen has
    {"tab\tand\r\nline end", "tab and  line end", false},          // control characters: blanks
    {"\xE2\x98\xBA smile \xE2\x86\x92", "? smile ?", true},        // pictures of 01h and 1Ah: never written
    {"\xE2\x82\xAC euro", "? euro", true},                          // not on the screen
    {"Latin-1 \xE9t\xE9", "Latin-1 ?t?", true},                     // not UTF-8
    {"overlong \xC0\xAF", "overlong ??", true},
    {"cut \xE2\x82", "cut ??", true},
};

TEST(Cp437Text, CharactersTheScreenHasBecomeTheirCodesTheRestAQuestionMark)
{
    for (const TextCase& c : text_cases) {
        SCOPED_TRACE(c.utf8);
        const kovachan::Cp437Text text = kovachan::to_cp437(c.utf8);
        EXPECT_EQ(text.bytes, c.cp437);
        EXPECT_EQ(text.replaced, c.replaced);
    }
}

TEST(Cp437Text, CodesGoBackToTheirUtf8)
{
    EXPECT_EQ(kovachan::to_utf8("Z\x81rich \xF8"), "Z\xC3\xBCrich \xC2\xB0");
}

}  // namespace
