// Last-resort restoring of the host's devices when the process dies from a
// fault of its own (a crash), where the normal shutdown path cannot run.
//
// Each device that changes a host descriptor's settings (the terminal, the
// serial lines) leaves a copy of the settings it found here, together with
// the bytes that undo its screen modes.  The fatal-signal handler puts them
// all back with async-signal-safe calls only (tty::restore, ioctl, write): the
// terminal gets its reset bytes and its settings, a serial line its settings
// with DTR and RTS dropped and its exclusive mark cleared.  Then the signal
// takes its course, so the exit status tells it.  On the normal paths the
// devices restore themselves and forget their entry.
//
// The crash signals are the faults: SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS.  Their handler runs on a stack of its own, so a
// stack overflow still restores.  The other signals whose default ends the
// process take the orderly way (pc/host/termination_signals.h).
#pragma once

#include <termios.h>

namespace pc::host {

// A terminal: its settings and a byte sequence that undoes its screen modes
// (alternate screen, attributes, cursor, keypad transmit); may be empty.
void remember_terminal(int fd, const termios& saved, const char* reset_sequence);
// A serial line: its settings; DTR and RTS are dropped and the exclusive
// mark (TIOCEXCL) cleared on restore.
void remember_serial(int fd, const termios& saved);
void forget(int fd);

// Async-signal-safe: restores every remembered descriptor.
void restore_all_after_crash();

// Installs the crash handlers.
void install_crash_handlers();

}  // namespace pc::host
