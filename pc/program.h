// Running a program on the PC stand-in, from main().
//
// Builds the machine from the host settings (pc/host/host_settings.h): the real
// clock, the terminal, the devices behind COM1 and COM2, the trace.  Runs
// the program's entry, and whatever way it ends (its own end, halt(), the
// operator's break, a termination signal, a run-time failure) runs the exit
// procedures once, puts the terminal and the serial devices back as they
// were, and only then says on stderr what went wrong with a device, and
// which port's setting could not answer what the program set the port up
// for (pc/serial/serial_peers.h), and for a full-screen program each file it
// could not read and why.  A termination signal (any of
// pc/host/termination_signals.h, also one that came while the exit procedures
// ran or after the last wait) is raised again at the very end, so the exit
// status tells it; a crash is handled by pc::host.
//
// The orderly signal handling is set up before anything is read, opened or
// taken, and nothing on the way waits, so every moment of the start answers
// a termination signal.
//
// --help or --version as the only argument is answered first of all, on the
// standard output, with nothing read, taken or opened; any other arguments,
// these among them, are the program's own command line.
#pragma once

#include <string_view>

namespace pc {

struct ProgramTraits {
    const char* name = "kova";  // for messages
    // Draw the screen in the terminal; else a line-output program, whose
    // console text goes to the standard output (pc/runtime/line_output.h).
    bool full_screen = true;
    // Has the rig-control bridge: KOVA_RIGCTLD opens its network listener.
    bool rig_bridge = false;
    // For --help: the program's command line and what it does, ending with
    // a line end; the host settings and the manual page follow it.
    std::string_view usage = {};
    // For --version, after the name; trailing blanks are not shown.
    std::string_view version = {};
};

int run_program(int argc, char** argv, void (*entry)(), const ProgramTraits& traits);

class Machine;
struct Halt;

// After the program's end: the exit procedures (a termination signal while
// they run cuts the one running short; the others still run), then the
// devices given back.  Returns how the program ended: `end`, or the signal
// that came in the exit procedures if `end` was none.
Halt finish_program(Machine& machine, Halt end);

}  // namespace pc
