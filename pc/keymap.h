// Key decoding: the terminal's keys as the PC keyboard's (ascii, scan) pairs.
//
// curses reports a key either as a character (get_wch returns OK) or as a
// function key code (KEY_CODE_YES: KEY_F(1), KEY_UP, ...).  Both kinds look
// the key up in one table of the keys that have a scan code on the PC; other
// characters become (code, 0), typed non-ASCII characters through the code
// page 437 lookup, and keys the PC could not have typed are dropped.  Ctrl-C
// is no key at all: it is the operator's break.
//
// Nothing here needs a terminal, so the whole mapping is tested directly.
#pragma once

#include "pc/terminal.h"

namespace pc {

// Adds what one key from curses means to the PC to input: a key pair, the
// break request, or nothing.  is_function_key tells a curses KEY_ code from
// a character of the same value.
void decode_key(int curses_code, bool is_function_key, TerminalInput& input);

}  // namespace pc
