// The two serial ports opened as start-up opens them with the standard
// assignment: the radio on COM1, the TNC terminal on COM2.
#pragma once

namespace test {

void open_radio_port();
void open_terminal_port();

}  // namespace test
