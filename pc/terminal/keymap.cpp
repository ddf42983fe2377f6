// The key table, the table of escape sequences, and the rules for
// characters that are in neither.
#include "pc/terminal/keymap.h"

#include "pc/terminal/codepage437.h"

#include <array>
#include <optional>
#include <string_view>

#include "pc/terminal/curses_include.h"

namespace pc {
namespace {

struct KeyRow {
    int curses_code;
    bool function_key;
    KeyPair pc;
};

constexpr int ctrl_c = 3;
constexpr std::uint8_t bs = 0x08, del = 0x7F;

// Ctrl-Backspace has no curses code: its sequences decode to one of the key
// map's own, past curses's codes.
constexpr int ctrl_backspace = KEY_MAX + 1;
constexpr KeyPair backspace_key{bs, 0x0E}, ctrl_backspace_key{del, 0x0E};

// Keys with a scan code of their own.  The keypad's corner keys (A1, A3, C1,
// C3) are what some terminals send for Home, PgUp, End and PgDn.  Backspace
// is not here: its byte tells whether it is Ctrl-Backspace (BackspaceBytes).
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
    KeyRow{ctrl_backspace, true, ctrl_backspace_key},
    KeyRow{27,            false, {27, 0x01}},
    KeyRow{'\t',          false, {9, 0x0F}},
};


constexpr int escape = 27;

// The escape sequences of the cursor, editing and function keys that
// terminals send, after the ESC: xterm's in either cursor key mode, rxvt's
// and the Linux console's, tmux's and screen's; and Ctrl-Backspace where a
// terminal tells the Ctrl (xterm's modifyOtherKeys, the CSI u form), for
// either byte of Backspace.
struct SequenceRow {
    const char* after_escape;
    int curses_code;
};

constexpr std::array sequence_table = {
    SequenceRow{"[A",   KEY_UP},     SequenceRow{"OA",   KEY_UP},
    SequenceRow{"[B",   KEY_DOWN},   SequenceRow{"OB",   KEY_DOWN},
    SequenceRow{"[C",   KEY_RIGHT},  SequenceRow{"OC",   KEY_RIGHT},
    SequenceRow{"[D",   KEY_LEFT},   SequenceRow{"OD",   KEY_LEFT},
    SequenceRow{"[H",   KEY_HOME},   SequenceRow{"OH",   KEY_HOME},
    SequenceRow{"[1~",  KEY_HOME},   SequenceRow{"[7~",  KEY_HOME},
    SequenceRow{"[F",   KEY_END},    SequenceRow{"OF",   KEY_END},
    SequenceRow{"[4~",  KEY_END},    SequenceRow{"[8~",  KEY_END},
    SequenceRow{"[2~",  KEY_IC},     SequenceRow{"[3~",  KEY_DC},
    SequenceRow{"[5~",  KEY_PPAGE},  SequenceRow{"[6~",  KEY_NPAGE},
    SequenceRow{"[Z",   KEY_BTAB},   SequenceRow{"OM",   KEY_ENTER},
    SequenceRow{"OP",   KEY_F(1)},   SequenceRow{"[11~", KEY_F(1)},   SequenceRow{"[[A", KEY_F(1)},
    SequenceRow{"OQ",   KEY_F(2)},   SequenceRow{"[12~", KEY_F(2)},   SequenceRow{"[[B", KEY_F(2)},
    SequenceRow{"OR",   KEY_F(3)},   SequenceRow{"[13~", KEY_F(3)},   SequenceRow{"[[C", KEY_F(3)},
    SequenceRow{"OS",   KEY_F(4)},   SequenceRow{"[14~", KEY_F(4)},   SequenceRow{"[[D", KEY_F(4)},
    SequenceRow{"[15~", KEY_F(5)},   SequenceRow{"[[E",  KEY_F(5)},
    SequenceRow{"[17~", KEY_F(6)},   SequenceRow{"[18~", KEY_F(7)},   SequenceRow{"[19~", KEY_F(8)},
    SequenceRow{"[20~", KEY_F(9)},   SequenceRow{"[21~", KEY_F(10)},
    SequenceRow{"[23~", KEY_F(11)},  SequenceRow{"[24~", KEY_F(12)},
    SequenceRow{"[27;5;127~", ctrl_backspace},  SequenceRow{"[27;5;8~", ctrl_backspace},
    SequenceRow{"[127;5u",    ctrl_backspace},  SequenceRow{"[8;5u",    ctrl_backspace},
};

bool is_character(std::span<const CursesKey> keys, std::size_t at, int low, int high)
{
    return at < keys.size() && !keys[at].function_key && keys[at].code >= low && keys[at].code <= high;
}

// Whether an escape sequence starts at keys[at]: ESC, then [ (CSI) or O (SS3).
bool sequence_starts(std::span<const CursesKey> keys, std::size_t at)
{
    return is_character(keys, at, escape, escape) &&
           (is_character(keys, at + 1, '[', '[') || is_character(keys, at + 1, 'O', 'O'));
}

// Where the sequence starting at keys[at] ends: past its final character
// (complete), or at the first key that cannot be part of it (cut off, at
// the end of the keys or before another key).
struct SequenceEnd {
    std::size_t end;
    bool complete;
};

SequenceEnd sequence_end(std::span<const CursesKey> keys, std::size_t at)
{
    const bool csi = keys[at + 1].code == '[';
    std::size_t i = at + 2;
    if (csi && is_character(keys, i, '[', '[')) {  // the Linux console's F1-F5: ESC [ [ letter
        ++i;
        return is_character(keys, i, 'A', 'Z') ? SequenceEnd{i + 1, true} : SequenceEnd{i, false};
    }
    while (is_character(keys, i, 0x30, 0x3F)) ++i;  // parameters
    while (csi && is_character(keys, i, 0x20, 0x2F)) ++i;  // intermediates
    return is_character(keys, i, 0x40, 0x7E) ? SequenceEnd{i + 1, true} : SequenceEnd{i, false};
}

// The curses code of a known sequence, or nothing.
std::optional<int> sequence_code(std::span<const CursesKey> sequence)
{
    for (const SequenceRow& row : sequence_table) {
        const std::string_view known = row.after_escape;
        if (known.size() + 1 != sequence.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < known.size() && same; ++i) same = sequence[i + 1].code == known[i];
        if (same) return row.curses_code;
    }
    return std::nullopt;
}

// The byte Backspace or Ctrl-Backspace sent, if the key is one of them.
std::optional<std::uint8_t> backspace_byte(const CursesKey& key, BackspaceBytes backspace)
{
    if (key.function_key) {
        if (key.code == KEY_BACKSPACE) return backspace.curses_backspace;
    } else if (key.code == bs || key.code == del) {
        return static_cast<std::uint8_t>(key.code);
    }
    return std::nullopt;
}

// One key, a character or a curses code.
void decode_key(const CursesKey& key, TerminalInput& input, BackspaceBytes backspace)
{
    if (const auto byte = backspace_byte(key, backspace)) {
        input.keys.push_back(*byte == backspace.backspace ? backspace_key : ctrl_backspace_key);
        return;
    }
    for (const KeyRow& row : key_table) {
        if (row.curses_code == key.code && row.function_key == key.function_key) {
            input.keys.push_back(row.pc);
            return;
        }
    }
    if (key.function_key) {
        // A key the PC has not (Shift-F1 on xterm); a new size is no key at all.
        if (key.code != KEY_RESIZE) input.keys_refused = true;
        return;
    }
    if (key.code < 0) return;
    if (key.code == ctrl_c) {
        input.keys.push_back(ctrl_c_key);
        input.break_requested = true;
        return;
    }
    // With a UTF-8 locale, characters come as Unicode: even those below 256
    // (é is E9h) must be looked up, since code page 437 is not Latin-1.
    if (key.code < 0x80) {
        input.keys.push_back({static_cast<std::uint8_t>(key.code), 0});
    } else if (auto code = unicode_to_cp437(static_cast<char32_t>(key.code))) {
        input.keys.push_back({*code, 0});
    }
}

}  // namespace

BackspaceBytes backspace_bytes(int erase_character, const char* kbs)
{
    const auto one_of_the_two = [](int byte) { return byte == bs || byte == del; };
    const bool kbs_is_one = kbs && one_of_the_two(static_cast<unsigned char>(kbs[0])) && kbs[1] == '\0';
    BackspaceBytes bytes;
    if (one_of_the_two(erase_character))
        bytes.backspace = static_cast<std::uint8_t>(erase_character);
    else if (kbs_is_one)
        bytes.backspace = static_cast<std::uint8_t>(kbs[0]);
    bytes.curses_backspace = kbs_is_one ? static_cast<std::uint8_t>(kbs[0]) : bytes.backspace;
    return bytes;
}

bool ends_inside_a_sequence(std::span<const CursesKey> keys)
{
    for (std::size_t at = 0; at < keys.size();) {
        if (!sequence_starts(keys, at)) {
            ++at;
            continue;
        }
        const SequenceEnd end = sequence_end(keys, at);
        if (!end.complete && end.end == keys.size()) return true;
        at = end.end;
    }
    return false;
}

void decode_keys(std::span<const CursesKey> keys, TerminalInput& input, BackspaceBytes backspace)
{
    for (std::size_t at = 0; at < keys.size();) {
        if (!sequence_starts(keys, at)) {
            decode_key(keys[at++], input, backspace);
            continue;
        }
        const SequenceEnd end = sequence_end(keys, at);
        const auto code = end.complete ? sequence_code(keys.subspan(at, end.end - at)) : std::nullopt;
        if (code)
            decode_key({*code, true}, input, backspace);
        else
            input.keys_refused = true;  // never typed as its characters
        at = end.end;
    }
}

}  // namespace pc
