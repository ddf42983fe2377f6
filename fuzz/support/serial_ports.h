// The radio port of a fuzz target that runs the system's code, set up as
// the control program's start-up sets it with the radio on port 1 (COM1),
// without start-up's CAT traffic.  The target ends with COMMEXITPROC, as
// the program does.
#pragma once

namespace fuzz {

void set_up_radio_port();

}  // namespace fuzz
