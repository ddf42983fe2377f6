// Running a program on the PC stand-in, from main().
//
// Builds the machine from the host settings (pc/host_settings.h): the real
// clock, the terminal, the devices behind COM1 and COM2, the trace.  Runs
// the program's entry, and whatever way it ends (its own end, halt(), the
// operator's break, a termination signal, a run-time failure) runs the exit
// procedures once, puts the terminal and the serial devices back as they
// were, and only then says on stderr what went wrong with a device.  A
// termination signal (any of pc/termination_signals.h, also one that came
// while the exit procedures ran or after the last wait) is raised again at
// the very end, so the exit status tells it; a crash is handled by pc::host.
#pragma once

namespace pc {

struct ProgramTraits {
    const char* name = "kova";  // for messages
    // Draw the screen in the terminal; else a line-output program, whose
    // console text goes to the standard output (pc/line_output.h).
    bool full_screen = true;
    // Has the rig-control bridge: KOVA_RIGCTLD opens its network listener.
    bool rig_bridge = false;
};

int run_program(int argc, char** argv, void (*entry)(), const ProgramTraits& traits);

}  // namespace pc
