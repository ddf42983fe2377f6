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
// Backspace and Ctrl-Backspace: the PC gives (08h, 0Eh) and (7Fh, 0Eh),
// the only key that types DEL.  Terminals send BS (08h) for one and DEL
// (7Fh) for the other: xterm, rxvt, the Linux console and most others DEL
// for Backspace and BS with Ctrl, some the other way round; tmux and screen
// pass on what the terminal outside sends.  Which way a terminal goes is
// what it set the tty's erase character to (stty erase), so the byte that
// is the erase character is Backspace and the other one Ctrl-Backspace
// (Ctrl-H, the same byte, with it).  curses reports the byte its terminfo
// entry names (kbs) as KEY_BACKSPACE, which need not be the Backspace key:
// it is taken as that byte.  The forms of terminals that tell modifiers
// (xterm's modifyOtherKeys, the CSI u form of tmux's extended keys) are
// Ctrl-Backspace whatever the erase character.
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

#include <cstdint>
#include <span>

#include "pc/terminal/terminal.h"

namespace pc {

// One key as curses reported it; function_key tells a curses KEY_ code from
// a character of the same value.
struct CursesKey {
    int code;
    bool function_key = false;
};

// Which of BS (08h) and DEL (7Fh) is the terminal's Backspace, and which of
// them curses means by KEY_BACKSPACE; the other of the two is Ctrl-Backspace.
struct BackspaceBytes {
    std::uint8_t backspace = 0x7F;
    std::uint8_t curses_backspace = 0x7F;
};

// From the tty's erase character as the terminal was found, and the kbs
// string of its terminfo entry (null: none).  An erase character that is
// neither BS nor DEL (none set) leaves kbs to tell, and without that too
// Backspace is DEL, as most terminals send it; a kbs that is neither makes
// KEY_BACKSPACE the Backspace key.
BackspaceBytes backspace_bytes(int erase_character, const char* kbs);

// Whether `keys` end inside an escape sequence that more keys could still
// complete: worth waiting the escape delay for the rest.
bool ends_inside_a_sequence(std::span<const CursesKey> keys);

// Adds what the keys of one read mean to the PC to input: key pairs in the
// order typed, the break request, refusals.  A sequence cut off at the end
// is refused.
void decode_keys(std::span<const CursesKey> keys, TerminalInput& input, BackspaceBytes backspace = {});

}  // namespace pc
