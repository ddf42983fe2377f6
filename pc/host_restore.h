// Last-resort restoring of the host's devices when the process dies from a
// fatal signal (a crash), where the normal shutdown path cannot run.
//
// Each device that changes a host descriptor's settings (the terminal, the
// serial lines) leaves a copy of the settings it found here, together with
// the bytes that undo its screen modes.  The fatal-signal handler puts them
// all back with async-signal-safe calls only (tcsetattr, ioctl, write), then
// lets the signal take its course.  On the normal paths the devices restore
// themselves and forget their entry.
#pragma once

#include <termios.h>

namespace pc::host {

// A terminal: its settings and a byte sequence that leaves its alternate
// screen and resets its attributes (may be empty).
void remember_terminal(int fd, const termios& saved, const char* reset_sequence);
// A serial line: its settings; DTR and RTS are dropped on restore.
void remember_serial(int fd, const termios& saved);
void forget(int fd);

// Async-signal-safe: restores every remembered descriptor.
void restore_all_after_crash();

// Installs the crash handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
void install_crash_handlers();

}  // namespace pc::host
