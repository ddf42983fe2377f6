// The key table: curses keys to the PC keyboard's (ascii, scan) pairs.
#include "pc/keymap.h"

#include <gtest/gtest.h>

#include <optional>

#include <curses.h>

namespace {

struct KeyCase {
    const char* name;
    int curses_code;
    bool function_key;
    std::optional<pc::KeyPair> expected;  // nullopt: no key
};

const KeyCase key_cases[] = {
    {"F1", KEY_F(1), true, pc::KeyPair{0, 0x3B}},
    {"F2", KEY_F(2), true, pc::KeyPair{0, 0x3C}},
    {"F3", KEY_F(3), true, pc::KeyPair{0, 0x3D}},
    {"F4", KEY_F(4), true, pc::KeyPair{0, 0x3E}},
    {"F5", KEY_F(5), true, pc::KeyPair{0, 0x3F}},
    {"F6", KEY_F(6), true, pc::KeyPair{0, 0x40}},
    {"F7", KEY_F(7), true, pc::KeyPair{0, 0x41}},
    {"F8", KEY_F(8), true, pc::KeyPair{0, 0x42}},
    {"F9", KEY_F(9), true, pc::KeyPair{0, 0x43}},
    {"F10", KEY_F(10), true, pc::KeyPair{0, 0x44}},
    {"F11", KEY_F(11), true, pc::KeyPair{0, 0x85}},
    {"F12", KEY_F(12), true, pc::KeyPair{0, 0x86}},
    {"Home", KEY_HOME, true, pc::KeyPair{0, 0x47}},
    {"Up", KEY_UP, true, pc::KeyPair{0, 0x48}},
    {"PgUp", KEY_PPAGE, true, pc::KeyPair{0, 0x49}},
    {"Left", KEY_LEFT, true, pc::KeyPair{0, 0x4B}},
    {"Right", KEY_RIGHT, true, pc::KeyPair{0, 0x4D}},
    {"End", KEY_END, true, pc::KeyPair{0, 0x4F}},
    {"Down", KEY_DOWN, true, pc::KeyPair{0, 0x50}},
    {"PgDn", KEY_NPAGE, true, pc::KeyPair{0, 0x51}},
    {"Insert", KEY_IC, true, pc::KeyPair{0, 0x52}},
    {"Delete", KEY_DC, true, pc::KeyPair{0, 0x53}},
    {"keypad Enter", KEY_ENTER, true, pc::KeyPair{13, 0x1C}},
    {"Enter as CR", '\r', false, pc::KeyPair{13, 0x1C}},
    {"Enter as LF", '\n', false, pc::KeyPair{13, 0x1C}},
    {"Backspace key", KEY_BACKSPACE, true, pc::KeyPair{8, 0x0E}},
    {"Backspace as DEL", 127, false, pc::KeyPair{8, 0x0E}},
    {"Backspace as BS", 8, false, pc::KeyPair{8, 0x0E}},
    {"Esc", 27, false, pc::KeyPair{27, 0x01}},
    {"Tab", '\t', false, pc::KeyPair{9, 0x0F}},
    {"letter", 'a', false, pc::KeyPair{'a', 0}},
    {"Ctrl-A", 1, false, pc::KeyPair{1, 0}},
    {"e acute (Unicode E9h)", 0xE9, false, pc::KeyPair{0x82, 0}},
    {"German sharp s", 0xDF, false, pc::KeyPair{0xE1, 0}},
    {"Greek mu", 0x3BC, false, std::nullopt},  // µ in the page is U+00B5
    {"euro sign", 0x20AC, false, std::nullopt},
    {"a function key the PC has not", KEY_F(20), true, std::nullopt},
    {"F1's code as a character", KEY_F(1), false, std::nullopt},
};

TEST(Keymap, KeysBecomeThePcsPairs)
{
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        pc::TerminalInput input;
        pc::decode_key(c.curses_code, c.function_key, input);
        EXPECT_FALSE(input.break_requested);
        if (c.expected) {
            ASSERT_EQ(input.keys.size(), 1u);
            EXPECT_EQ(input.keys[0].ascii, c.expected->ascii);
            EXPECT_EQ(input.keys[0].scan, c.expected->scan);
        } else {
            EXPECT_TRUE(input.keys.empty());
        }
    }
}

TEST(Keymap, CtrlCIsTheBreakNotAKey)
{
    pc::TerminalInput input;
    pc::decode_key('x', false, input);
    pc::decode_key(3, false, input);
    pc::decode_key(KEY_UP, true, input);
    EXPECT_TRUE(input.break_requested);
    EXPECT_EQ(input.keys, (std::vector<pc::KeyPair>{{'x', 0}, {0, 0x48}}));
}

}  // namespace
