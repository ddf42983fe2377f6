// The signals that end the program in an orderly way: SIGINT (the operator's
// break), SIGTERM and SIGHUP (the terminal window closed).
//
// The handler only notes the signal in a pipe; the machine's event pump sees
// the pipe become readable and ends the program from the main path, where
// the exit procedures, the terminal and the serial devices can be restored
// with ordinary code.  A signal handler can reach nothing but globals, so
// the pipe is one.
#pragma once

namespace pc::termination_signals {

void install();
// The descriptor the pump polls; -1 before install().
int pipe_fd();
// The signal that arrived, or 0; empties the pipe.
int take();

}  // namespace pc::termination_signals
