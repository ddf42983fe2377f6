// Whether a tty was put back as it was: its settings compared field by field.
#pragma once

#include <termios.h>

#include <string>

namespace test {

// Empty when `after` equals `before`; else "settings differ: " and the
// fields that do (c_iflag, c_oflag, c_cflag, c_lflag, c_cc, speed).
std::string tty_settings_differ(const termios& before, const termios& after);

}  // namespace test
