// The terminal of the programs: the PC's text screen in a real terminal,
// drawn through ncursesw.
//
// Opening: the tty's settings are saved first and left with the crash
// restorer (pc/host_restore.h) together with the bytes, from terminfo, that
// undo what endwin would undo: the alternate character set, attributes and
// colours, a hidden cursor, the alternate screen, keypad transmit mode
// (terminal_reset_sequence).  Then curses
// takes the tty over: raw keys (Ctrl-C arrives as a key and becomes the
// operator's break), no echo, keypad decoding, non-blocking reads, a short
// Escape delay.
//
// Drawing: the 80x25 cells sit at the top left of the terminal; the rest
// stays blank.  Code page 437 is drawn as Unicode under a UTF-8 locale, else
// with the plain stand-ins (frames in the terminal's line-drawing set).  Each
// attribute byte becomes a cell style (cell_style below).  A whole picture
// (the first, and after a size change) goes through curses, which clears
// the terminal and draws it.  After that only the runs of cells that changed
// are sent, as the terminal's own strings (from terminfo, through curses's
// terminfo level): a cursor move to each run, a style only where it differs
// from the one the terminal is in, the glyphs, and the move back to the
// program's cursor; curses would reset the style after every refresh, which
// costs the clock's second more than the digit it changes.  An unchanged
// picture sends nothing.  A terminal smaller than 80x25 shows a short
// message instead of a cut screen; when the size changes everything is
// drawn again.  The size is measured at each picture; a new one is also
// told by SIGWINCH (size_changed), so that the machine hands over a picture
// then even when nothing in it changed, and need not otherwise.
//
// Keys: all pending keys are read without blocking and decoded by keymap.
// While the message for a too small terminal is up, keys are refused
// (keys_refused), so nothing happens behind it unseen; the break (Ctrl-C)
// still comes through.  A tty that hung up (POLLHUP) is reported once and
// never read again.
//
// Restoring: endwin, then the saved settings are put back exactly and the
// crash restorer's entry is dropped.  A terminal without an alternate
// screen (TERM=linux, vt100) would keep the last picture after the program:
// it is cleared, the cursor at the top, as the program's own ending leaves
// it.  Safe to call twice; the destructor does it too.
#pragma once

#include "pc/terminal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// How many colours the terminal can show, as the cell styles use them.
enum class ColourDepth {
    none,     // no colours: brightness and reverse video only
    eight,    // bright foregrounds become bold
    sixteen,  // bright foregrounds are colours 8-15
};

// How one cell looks on the terminal.  Colours are curses colour numbers;
// -1 where the terminal's own colours are used (monochrome).
struct CellStyle {
    short foreground = -1;
    short background = -1;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool blank = false;  // draw a space: the text is invisible
    bool operator==(const CellStyle&) const = default;
};

// The style for an attribute byte.  On the colour adapter: bit 7 blink,
// bits 4-6 background, bits 0-3 foreground (IRGB).  A foreground equal to
// the background hides the text.  On the monochrome adapter (video mode 7)
// the byte selects an MDA style: 00h/08h/80h/88h invisible, 70h reverse, a
// low nibble of 1 on background 0 underlined, bit 3 bold, bit 7 blink.
CellStyle cell_style(std::uint8_t attribute, bool monochrome_adapter, ColourDepth depth);

// The lines shown on a terminal smaller than 80x25, each fitting its width,
// no more lines than it has rows.
std::vector<std::string> too_small_message(int columns, int rows);

// The terminal's own strings that undo what curses set up, in the order
// endwin sends them; null where the terminal has none (TERM=linux has no
// keypad transmit mode, vt100 no alternate screen).
struct TerminalResetStrings {
    const char* leave_alternate_charset = nullptr;  // rmacs
    const char* reset_attributes = nullptr;         // sgr0
    const char* original_colours = nullptr;         // op
    const char* show_cursor = nullptr;              // cnorm
    const char* leave_alternate_screen = nullptr;   // rmcup
    const char* leave_keypad_transmit = nullptr;    // rmkx: cursor keys send ESC [ A again, not ESC O A
    const char* clear_screen = nullptr;             // clear: sent only where there is no rmcup
};

// The bytes that undo the screen modes, for the crash restorer: the strings
// one after the other with terminfo padding removed, and the screen cleared
// where there is no alternate screen to leave.  Without any string, the
// common ANSI sequence.
std::string terminal_reset_sequence(const TerminalResetStrings& strings);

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
