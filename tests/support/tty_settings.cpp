#include "tests/support/tty_settings.h"

#include <cstring>

namespace test {

std::string tty_settings_differ(const termios& before, const termios& after)
{
    std::string differences;
    if (before.c_iflag != after.c_iflag) differences += "c_iflag ";
    if (before.c_oflag != after.c_oflag) differences += "c_oflag ";
    if (before.c_cflag != after.c_cflag) differences += "c_cflag ";
    if (before.c_lflag != after.c_lflag) differences += "c_lflag ";
    if (std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) != 0) differences += "c_cc ";
    if (::cfgetispeed(&before) != ::cfgetispeed(&after) || ::cfgetospeed(&before) != ::cfgetospeed(&after))
        differences += "speed ";
    return differences.empty() ? "" : "settings differ: " + differences;
}

}  // namespace test
