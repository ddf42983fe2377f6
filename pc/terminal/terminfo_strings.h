// The terminal's own strings, from its terminfo entry: looked up, turned into
// the bytes to send, and put together into the bytes that undo what curses
// set up, for the crash restorer (pc/host/host_restore.h), which cannot call
// curses.
#pragma once

#include <string>

namespace pc {

// What most terminals take: normal attributes, the cursor shown, the main
// screen, cursor keys in normal mode and the keypad numeric.
inline constexpr const char* ansi_reset_sequence = "\033[0m\033[?25h\033[?1049l\033[?1l\033>";

// A string capability of the terminal curses has read, or null where the
// terminal has none.
const char* terminfo_string(const char* name);

// A terminal string as bytes for the terminal: padding ("$<5>") is a delay
// for tputs, not something to send.
void append_without_padding(std::string& out, const char* capability);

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

// The bytes that undo the screen modes: the strings one after the other
// with padding removed, and the screen cleared where there is no alternate
// screen to leave.  Without any string, the common ANSI sequence.
std::string terminal_reset_sequence(const TerminalResetStrings& strings);
// The same for the terminal curses has read.
std::string current_terminal_reset_sequence();

}  // namespace pc
