// How the in-process benchmarks bring the control program's radio link up:
// COM1 set up as the program's start-up sets it, the title panel drawn, and
// the radio's clarifier cleared as start-up leaves it.
#pragma once

namespace bench {

void start_radio_link();

}  // namespace bench
