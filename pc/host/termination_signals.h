// The signals that end the program in an orderly way: every signal whose
// default action ends the process and that asks from outside for the end
// (it is no fault of the program's own), so that the exit procedures run
// and the terminal and the serial devices are put back with ordinary code.
//
//   SIGHUP (the terminal window closed), SIGINT (the operator's break),
//   SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
//   SIGXCPU (the soft CPU limit: the hard one kills later), SIGXFSZ (the
//   write that passed the file size limit failed with EFBIG; nothing in the
//   process is broken), SIGSTKFLT, SIGIO (= SIGPOLL), SIGPWR, and the
//   real-time signals SIGRTMIN..SIGRTMAX.
//
// The faults the program itself causes (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS) take the last-resort way of pc/host/host_restore.h.
// SIGPIPE is ignored: a write to a serial device or a terminal that went
// away fails with EPIPE and is handled where it happens (the port falls
// silent) instead of killing the process with the devices unrestored.
//
// The handler only notes the signal in a pipe; the machine's event pump
// sees the pipe become readable (at once, in the middle of any wait) and
// ends the program from the main path by throwing Halt with the signal.
// The runner re-raises the signal after everything is restored, so the exit
// status is the one the default action gives (128 + the signal in a shell).
// A signal handler can reach nothing but globals, so the pipe is one.
#pragma once

namespace pc::termination_signals {

// Installs the handlers (SA_RESTART: a terminal write is not cut short) and
// ignores SIGPIPE.  Installing again (after restore_default_actions) keeps
// the same pipe.
void install();
// Puts the default actions back, for the very end when everything is
// restored: a signal arriving then just ends the process.
void restore_default_actions();
// The descriptor the pump polls; -1 before install().
int pipe_fd();
// The first signal that arrived since the last take, or 0; empties the pipe.
int take();

}  // namespace pc::termination_signals
