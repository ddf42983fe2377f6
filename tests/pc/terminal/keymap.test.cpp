// The key map: curses keys, and the escape sequences curses did not decode,
// to the PC keyboard's (ascii, scan) pairs.
#include "pc/terminal/keymap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    {"Esc", 27, false, pc::KeyPair{27, 0x01}},
    {"Tab", '\t', false, pc::KeyPair{9, 0x0F}},
    {"letter", 'a', false, pc::KeyPair{'a', 0}},
    {"Ctrl-A", 1, false, pc::KeyPair{1, 0}},
    {"e acute (Unicode E9h)", 0xE9, false, pc::KeyPair{0x82, 0}},
    {"German sharp s", 0xDF, false, pc::KeyPair{0xE1, 0}},
    {"Greek mu", 0x3BC, false, std::nullopt},  // µ in the page is U+00B5
    {"euro sign", 0x20AC, false, std::nullopt},
    {"a function key the PC has not", KEY_F(20), true, std::nullopt},
    {"a new size, no key", KEY_RESIZE, true, std::nullopt},
    {"F1's code as a character", KEY_F(1), false, std::nullopt},
};

TEST(Keymap, KeysBecomeThePcsPairs)
{
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        pc::TerminalInput input;
        const pc::CursesKey key{c.curses_code, c.function_key};
        pc::decode_keys({&key, 1}, input);
        EXPECT_FALSE(input.break_requested);
        if (c.expected) {
            ASSERT_EQ(input.keys.size(), 1u);
            EXPECT_EQ(input.keys[0].ascii, c.expected->ascii);
            EXPECT_EQ(input.keys[0].scan, c.expected->scan);
        } else {
            EXPECT_TRUE(input.keys.empty());
        }
        // Refused with the bell: a key of the terminal's the PC cannot have.
        EXPECT_EQ(input.keys_refused, c.function_key && !c.expected && c.curses_code != KEY_RESIZE);
    }
}

// The characters of a read as curses hands them over when it did not
// decode a sequence itself.
std::vector<pc::CursesKey> characters(std::string_view typed)
{
    std::vector<pc::CursesKey> keys;
    for (const char c : typed) keys.push_back({static_cast<unsigned char>(c), false});
    return keys;
}

struct SequenceCase {
    const char* typed;
    std::vector<pc::KeyPair> expected;
    bool refused;
};

constexpr pc::KeyPair f1{0, 0x3B}, f5{0, 0x3F}, f10{0, 0x44}, f12{0, 0x86}, up{0, 0x48}, left{0, 0x4B};
constexpr pc::KeyPair home{0, 0x47}, end{0, 0x4F}, page_down{0, 0x51}, del{0, 0x53}, esc{27, 0x01};
constexpr pc::KeyPair enter{13, 0x1C}, back_tab{0, 0x0F}, ctrl_backspace{0x7F, 0x0E};

const SequenceCase sequence_cases[] = {
    // Known whatever terminfo says: xterm in both cursor key modes, rxvt,
    // the Linux console, tmux and screen.
    {"\033[21~", {f10}, false},
    {"\033[24~", {f12}, false},
    {"\033OP", {f1}, false},
    {"\033[11~", {f1}, false},
    {"\033[[A", {f1}, false},
    {"\033[[E", {f5}, false},
    {"\033[15~", {f5}, false},
    {"\033[A", {up}, false},
    {"\033OA", {up}, false},
    {"\033[D", {left}, false},
    {"\033[1~", {home}, false},
    {"\033OH", {home}, false},
    {"\033[4~", {end}, false},
    {"\033[F", {end}, false},
    {"\033[8~", {end}, false},
    {"\033[6~", {page_down}, false},
    {"\033[3~", {del}, false},
    {"\033[Z", {back_tab}, false},
    {"\033OM", {enter}, false},
    // Ctrl-Backspace where the terminal tells the Ctrl: xterm's
    // modifyOtherKeys, the CSI u form; Backspace as DEL or as BS.
    {"\033[27;5;127~", {ctrl_backspace}, false},
    {"\033[127;5u", {ctrl_backspace}, false},
    {"\033[27;5;8~", {ctrl_backspace}, false},
    {"\033[8;5u", {ctrl_backspace}, false},
    // Unknown: dropped whole with the bell, never typed.
    {"\033[1;5A", {}, true},   // Ctrl-Up
    {"\033[200~", {}, true},   // a bracketed paste's start
    {"\033[99~", {}, true},
    {"\033[?1;2c", {}, true},  // a terminal's own answer
    {"\033[ q", {}, true},     // with an intermediate
    {"\033O2P", {}, true},     // old xterm's Shift-F1
    {"\033[[9", {{'9', 0}}, true},  // no letter after the console's [[: cut off
    // Between keys, the keys stay, in order.
    {"a\033[99~b", {{'a', 0}, {'b', 0}}, true},
    {"\033[21~\033OA+", {f10, up, {'+', 0}}, false},
    {"\033[2\r", {enter}, true},  // cut off by a key that cannot be part of it
    // A lone Esc (curses gave it over once its delay passed) is a key, and
    // so is an Esc before a key that starts no sequence.
    {"\033", {esc}, false},
    {"\033x", {esc, {'x', 0}}, false},
    {"\033\033[A", {esc, up}, false},
    // Cut off at the end: refused.
    {"\033[", {}, true},
    {"\033[21", {}, true},
    {"\033O", {}, true},
};

std::string described(const std::vector<pc::KeyPair>& keys)
{
    std::string text;
    for (const pc::KeyPair& key : keys) text += "(" + std::to_string(key.ascii) + "," + std::to_string(key.scan) + ")";
    return text;
}

TEST(Keymap, EscapeSequencesAreKnownKeysOrRefusedWholeNeverTyped)
{
    for (const SequenceCase& c : sequence_cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
        pc::TerminalInput input;
        pc::decode_keys(characters(c.typed), input);
        EXPECT_EQ(described(input.keys), described(c.expected));
        EXPECT_EQ(input.keys_refused, c.refused);
        EXPECT_FALSE(input.break_requested);
    }
}

TEST(Keymap, OnlyASequenceCutOffAtTheEndIsWorthWaitingFor)
{
    for (const char* waits : {"\033[", "\033[21", "\033[1;", "\033O", "\033[[", "a\033[2"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(waits)));
        EXPECT_TRUE(pc::ends_inside_a_sequence(characters(waits)));
    }
    for (const char* whole : {"", "a", "\033", "\033[21~", "\033[2\r", "\033[21~x", "\033OA"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(whole)));
        EXPECT_FALSE(pc::ends_inside_a_sequence(characters(whole)));
    }
}

// Backspace and Ctrl-Backspace as terminals send them: the byte that is the
// tty's erase character is Backspace, the other one Ctrl-Backspace, also
// where curses decoded it as KEY_BACKSPACE because terminfo's kbs names it.
struct BackspaceCase {
    const char* terminal;
    pc::BackspaceBytes bytes;
    std::vector<pc::CursesKey> typed;  // Backspace, then Ctrl-Backspace
};

constexpr pc::CursesKey key_backspace{KEY_BACKSPACE, true}, bs_character{8}, del_character{127};

const BackspaceCase backspace_cases[] = {
    // xterm, rxvt, the Linux console, tmux: Backspace DEL, Ctrl-Backspace BS.
    {"Backspace DEL, kbs DEL", {0x7F, 0x7F}, {key_backspace, bs_character}},
    {"Backspace DEL, curses not decoding it", {0x7F, 0x7F}, {del_character, bs_character}},
    // Set to send BS (vt100, a terminal so configured): Ctrl-Backspace DEL.
    {"Backspace BS, kbs BS", {0x08, 0x08}, {key_backspace, del_character}},
    // terminfo the other way round from the terminal: TERM=vt100 in tmux.
    {"Backspace DEL, kbs BS", {0x7F, 0x08}, {del_character, key_backspace}},
    {"Backspace BS, kbs DEL", {0x08, 0x7F}, {bs_character, key_backspace}},
};

TEST(Keymap, TheErasingByteIsBackspaceAndTheOtherCtrlBackspaceThePcsDel)
{
    for (const BackspaceCase& c : backspace_cases) {
        SCOPED_TRACE(c.terminal);
        pc::TerminalInput input;
        pc::decode_keys(c.typed, input, c.bytes);
        EXPECT_EQ(described(input.keys), described({{8, 0x0E}, ctrl_backspace}));
        EXPECT_FALSE(input.keys_refused);
    }
}

TEST(Keymap, TheBackspaceByteIsTheEraseCharacterElseTerminfosElseDel)
{
    struct Case {
        int erase;
        const char* kbs;
        pc::BackspaceBytes expected;
    };
    const Case cases[] = {
        {0x7F, "\x7f", {0x7F, 0x7F}},
        {0x08, "\x08", {0x08, 0x08}},
        {0x7F, "\x08", {0x7F, 0x08}},
        {0x08, "\x7f", {0x08, 0x7F}},
        {0x08, nullptr, {0x08, 0x08}},
        {0, "\x08", {0x08, 0x08}},    // no erase character: terminfo tells
        {0x15, "\x7f", {0x7F, 0x7F}},  // an erase character no Backspace sends
        {0, nullptr, {0x7F, 0x7F}},
        {0x08, "\033[3~", {0x08, 0x08}},  // a kbs of more than a byte: KEY_BACKSPACE is Backspace
        {0x7F, "\x08\x08", {0x7F, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "erase " << c.erase << ", kbs " << testing::PrintToString(c.kbs ? c.kbs : "none"));
        const pc::BackspaceBytes bytes = pc::backspace_bytes(c.erase, c.kbs);
        EXPECT_EQ(bytes.backspace, c.expected.backspace);
        EXPECT_EQ(bytes.curses_backspace, c.expected.curses_backspace);
    }
}

TEST(Keymap, CtrlCIsTheBreakAndTheKeyInItsPlace)
{
    pc::TerminalInput input;
    const pc::CursesKey keys[] = {{'x', false}, {3, false}, {KEY_UP, true}};
    pc::decode_keys(keys, input);
    EXPECT_TRUE(input.break_requested);
    EXPECT_EQ(input.keys, (std::vector<pc::KeyPair>{{'x', 0}, {3, 0x2E}, {0, 0x48}}));
}

}  // namespace
