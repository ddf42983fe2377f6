// The serial ports of a fuzz target that runs the system's code, set up as
// the control program's start-up sets them with the radio on port 1: the
// radio on COM1 and, for the TNC terminal, the TNC on COM2.  The target
// ends with COMMEXITPROC, as the program does.
#pragma once

namespace fuzz {

void set_up_radio_port();
void set_up_terminal_port();

}  // namespace fuzz
