// termios in one place, for every program here that sets up a tty: the
// stand-in's serial devices and its terminal, the crash restorer, and the
// simulators' pseudo-terminals.
//
// Principles of operation:
// - get() keeps a device's settings as found; restore() puts them back.
//   Both retry when a signal interrupts them (EINTR).
// - apply() sets new settings and reads back what the device took: a driver
//   may quietly keep settings it cannot do (a cheap USB adapter stays at one
//   stop bit when asked for two), and then only the read-back tells.  What
//   counts is the line: speed, word length, parity and stop bits.
// - Failures come back as the errno of the call that failed (0: none), for
//   the caller to put into words for the user.
// - get(), restore() and apply() call only tcgetattr and tcsetattr and keep
//   nothing of their own, so they are async-signal-safe: the crash handler
//   restores with them.
#pragma once

#include <termios.h>

namespace tty {

// The line a tty's settings give: what both ends must agree on.
struct Line {
    int baud = 0;        // 0: a speed that has no number here
    int data_bits = 8;
    char parity = 'N';   // 'N', 'O', 'E', 'M' (mark) or 'S' (space)
    int stop_bits = 1;
    bool operator==(const Line&) const = default;
};

// The tty's settings into `settings`; 0 or the errno.
int get(int fd, termios& settings);
// Puts `settings` back at once; 0 or the errno.
int restore(int fd, const termios& settings);

// What became of apply(): the line asked for and the one the device reports
// having afterwards.
struct Applied {
    int error = 0;  // 0, or the errno of the call that failed
    Line asked;
    Line taken;
    bool took() const { return error == 0 && asked == taken; }
};
// Sets `settings` at once and reads them back.
Applied apply(int fd, const termios& settings);

// Raw bytes both ways, no modem control, no flow control: a line for a
// program to speak its protocol on.  The speed and word length stay.
void make_raw(termios& settings);
// Sets the line's framing, and its speed where the host has one of that
// many baud (else the speed stays): returns whether it had.
bool set_line(termios& settings, const Line& line);
Line line_of(const termios& settings);

}  // namespace tty
