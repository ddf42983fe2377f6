// The terminal of the programs: the PC's text screen in a real terminal,
// drawn through ncursesw.
//
// Opening: the tty's settings are saved first and left with the crash
// restorer (pc/host/host_restore.h) together with the bytes, from terminfo, that
// undo what endwin would undo (pc/terminal/terminfo_strings.h).  Then curses takes
// the tty over: raw keys (Ctrl-C arrives as a key, the operator's break or
// the program's key as the machine has it), no echo, keypad decoding, non-blocking reads, a short
// Escape delay.
//
// Drawing: the 80x25 cells sit at the top left of the terminal; the rest
// stays blank.  Each cell is drawn in its style (pc/terminal/cell_style.h,
// pc/terminal/curses_cell_look.h) with its glyph (pc/terminal/curses_glyphs.h).  A whole
// picture (the first, and after a size change) goes through curses, which
// clears the terminal and draws it.  After that only the runs of cells that
// changed are sent (pc/terminal/curses_change_writer.h).  An unchanged picture sends
// nothing.  A terminal smaller than 80x25 shows a short message instead of a
// cut screen (pc/terminal/terminal_size.h); when the size changes everything is drawn
// again, as it is when the program resumes after a stop (SIGCONT: curses's
// own stop handler puts back only what curses drew).  The size is measured
// at each picture; a new one, or the resumption, is also told by a signal
// (size_changed), so that the machine hands over a picture then even when
// nothing in it changed, and need not otherwise.
//
// Keys: all pending keys are read without blocking and decoded by keymap,
// Backspace told from Ctrl-Backspace by the tty's erase character as it was
// found at opening; where they end inside an escape sequence curses did not
// decode, its rest is waited for as long as curses waits after an Escape.
// While the message for a too small terminal is up, keys are refused
// (keys_refused), so nothing happens behind it unseen, and the screen is
// hidden (screen_hidden, which takes a size SIGWINCH told of); the break
// (Ctrl-C) still comes through.  A tty that hung up (POLLHUP) is reported
// once and never read again.
//
// Restoring: endwin, which puts back the tty's settings as curses found
// them at opening (those the crash restorer was given), then the crash
// restorer's entry is dropped.  A terminal without an alternate screen (TERM=linux, vt100)
// would keep the last picture after the program: it is cleared, the cursor
// at the top, as the program's own ending leaves it.  Safe to call twice;
// the destructor does it too.
#pragma once

#include "pc/terminal/terminal.h"

#include <memory>
#include <string>

namespace pc {

struct CursesTerminalOpening {
    std::unique_ptr<Terminal> terminal;  // null when none could be opened
    std::string error;                   // then why, in words for the user
};

// Opens the terminal on the given tty descriptors (standard input and output
// by default; TERM names its type).  Never throws for a terminal that cannot
// be used (not a tty, TERM unset or unknown, no cursor addressing): the
// opening carries the reason instead, and the tty is left untouched.
// Sets the process's locale from the environment (numbers stay in the "C"
// form).  One curses terminal at a time.
CursesTerminalOpening open_curses_terminal(int input_fd = 0, int output_fd = 1);

}  // namespace pc
