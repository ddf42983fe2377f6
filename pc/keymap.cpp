// The key table, and the rules for characters that are not in it.
#include "pc/keymap.h"

#include "pc/codepage437.h"

#include <array>

#include "pc/curses_include.h"

namespace pc {
namespace {

struct KeyRow {
    int curses_code;
    bool function_key;
    KeyPair pc;
};

constexpr int ctrl_c = 3;

// Keys with a scan code of their own.  The keypad's corner keys (A1, A3, C1,
// C3) are what some terminals send for Home, PgUp, End and PgDn.
constexpr std::array key_table = {
    KeyRow{KEY_F(1),      true,  {0, 0x3B}},
    KeyRow{KEY_F(2),      true,  {0, 0x3C}},
    KeyRow{KEY_F(3),      true,  {0, 0x3D}},
    KeyRow{KEY_F(4),      true,  {0, 0x3E}},
    KeyRow{KEY_F(5),      true,  {0, 0x3F}},
    KeyRow{KEY_F(6),      true,  {0, 0x40}},
    KeyRow{KEY_F(7),      true,  {0, 0x41}},
    KeyRow{KEY_F(8),      true,  {0, 0x42}},
    KeyRow{KEY_F(9),      true,  {0, 0x43}},
    KeyRow{KEY_F(10),     true,  {0, 0x44}},
    KeyRow{KEY_F(11),     true,  {0, 0x85}},
    KeyRow{KEY_F(12),     true,  {0, 0x86}},
    KeyRow{KEY_HOME,      true,  {0, 0x47}},
    KeyRow{KEY_A1,        true,  {0, 0x47}},
    KeyRow{KEY_UP,        true,  {0, 0x48}},
    KeyRow{KEY_PPAGE,     true,  {0, 0x49}},
    KeyRow{KEY_A3,        true,  {0, 0x49}},
    KeyRow{KEY_LEFT,      true,  {0, 0x4B}},
    KeyRow{KEY_RIGHT,     true,  {0, 0x4D}},
    KeyRow{KEY_END,       true,  {0, 0x4F}},
    KeyRow{KEY_C1,        true,  {0, 0x4F}},
    KeyRow{KEY_DOWN,      true,  {0, 0x50}},
    KeyRow{KEY_NPAGE,     true,  {0, 0x51}},
    KeyRow{KEY_C3,        true,  {0, 0x51}},
    KeyRow{KEY_IC,        true,  {0, 0x52}},
    KeyRow{KEY_DC,        true,  {0, 0x53}},
    KeyRow{KEY_BTAB,      true,  {0, 0x0F}},   // Shift-Tab
    KeyRow{KEY_ENTER,     true,  {13, 0x1C}},
    KeyRow{'\r',          false, {13, 0x1C}},
    KeyRow{'\n',          false, {13, 0x1C}},
    KeyRow{KEY_BACKSPACE, true,  {8, 0x0E}},
    KeyRow{127,           false, {8, 0x0E}},
    KeyRow{8,             false, {8, 0x0E}},
    KeyRow{27,            false, {27, 0x01}},
    KeyRow{'\t',          false, {9, 0x0F}},
};

}  // namespace

void decode_key(int curses_code, bool is_function_key, TerminalInput& input)
{
    for (const KeyRow& row : key_table) {
        if (row.curses_code == curses_code && row.function_key == is_function_key) {
            input.keys.push_back(row.pc);
            return;
        }
    }
    if (is_function_key || curses_code < 0) return;
    if (curses_code == ctrl_c) {
        input.break_requested = true;
        return;
    }
    // With a UTF-8 locale, characters come as Unicode: even those below 256
    // (é is E9h) must be looked up, since code page 437 is not Latin-1.
    if (curses_code < 0x80) {
        input.keys.push_back({static_cast<std::uint8_t>(curses_code), 0});
    } else if (auto code = unicode_to_cp437(static_cast<char32_t>(curses_code))) {
        input.keys.push_back({*code, 0});
    }
}

}  // namespace pc
