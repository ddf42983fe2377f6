// Key decoding: the terminal's keys as the PC keyboard's (ascii, scan) pairs.
//
// curses reports a key either as a character (get_wch returns OK) or as a
// function key code (KEY_CODE_YES: KEY_F(1), KEY_UP, ...), decoding the
// escape sequences the terminal's terminfo entry names.  Both kinds look the
// key up in one table of the keys that have a scan code on the PC; other
// characters become (code, 0), typed non-ASCII characters through the code
// page 437 lookup, and characters the PC could not have typed are dropped.
// Ctrl-C is the operator's break, and in its place among the keys the
// PC's Ctrl-C, for a program that takes it as a key (pc/machine.h).
//
// An escape sequence curses did not decode (its terminfo entry does not
// match the terminal: TERM=vt100 inside tmux) arrives as its characters:
// ESC, then [ or O, parameters, intermediates and a final character.  The
// common xterm, rxvt and Linux console forms of the cursor, editing and
// function keys are known here whatever terminfo says; any other sequence,
// or a function key the PC has not, is dropped as a whole and refused
// (keys_refused: the bell), never typed as its characters.  A lone Esc is
// a key: curses hands it over only once its escape delay has passed with
// nothing after it.
//
// Nothing here needs a terminal, so the whole mapping is tested directly.
#pragma once

#include <span>

#include "pc/terminal.h"

namespace pc {

// One key as curses reported it; function_key tells a curses KEY_ code from
// a character of the same value.
struct CursesKey {
    int code;
    bool function_key = false;
};

// Whether `keys` end inside an escape sequence that more keys could still
// complete: worth waiting the escape delay for the rest.
bool ends_inside_a_sequence(std::span<const CursesKey> keys);

// Adds what the keys of one read mean to the PC to input: key pairs in the
// order typed, the break request, refusals.  A sequence cut off at the end
// is refused.
void decode_keys(std::span<const CursesKey> keys, TerminalInput& input);

}  // namespace pc
