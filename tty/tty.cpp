#include "tty/tty.h"

#include <array>
#include <cerrno>

namespace tty {
namespace {

struct Speed {
    int baud;
    speed_t code;
};
constexpr std::array<Speed, 17> speeds{{
    {50, B50},       {75, B75},         {110, B110},       {150, B150},       {300, B300},
    {600, B600},     {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},   {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800},
}};
static_assert(speeds.size() == 17);

constexpr std::array<tcflag_t, 4> word_lengths{CS5, CS6, CS7, CS8};

int baud_of(speed_t code)
{
    for (const Speed& speed : speeds)
        if (speed.code == code) return speed.baud;
    return 0;
}

}  // namespace

int get(int fd, termios& settings)
{
    while (::tcgetattr(fd, &settings) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

int restore(int fd, const termios& settings)
{
    while (::tcsetattr(fd, TCSANOW, &settings) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

Applied apply(int fd, const termios& settings)
{
    Applied applied;
    applied.asked = line_of(settings);
    termios taken{};
    applied.error = restore(fd, settings);
    if (applied.error == 0) applied.error = get(fd, taken);
    if (applied.error == 0) applied.taken = line_of(taken);
    return applied;
}

void make_raw(termios& settings)
{
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~CRTSCTS;
}

bool set_line(termios& settings, const Line& line)
{
    settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    if (line.data_bits >= 5 && line.data_bits <= 8) settings.c_cflag |= word_lengths[static_cast<std::size_t>(line.data_bits - 5)];
    if (line.stop_bits == 2) settings.c_cflag |= CSTOPB;
    switch (line.parity) {
    case 'O': settings.c_cflag |= PARENB | PARODD; break;
    case 'E': settings.c_cflag |= PARENB; break;
    case 'M': settings.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': settings.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    for (const Speed& speed : speeds) {
        if (speed.baud == line.baud) {
            ::cfsetispeed(&settings, speed.code);
            ::cfsetospeed(&settings, speed.code);
            return true;
        }
    }
    return false;
}

Line line_of(const termios& settings)
{
    Line line;
    line.baud = baud_of(::cfgetospeed(&settings));
    for (std::size_t i = 0; i < word_lengths.size(); ++i)
        if ((settings.c_cflag & CSIZE) == word_lengths[i]) line.data_bits = static_cast<int>(5 + i);
    const tcflag_t parity = settings.c_cflag & (PARENB | PARODD | CMSPAR);
    if (parity == (PARENB | PARODD | CMSPAR))
        line.parity = 'M';
    else if (parity == (PARENB | CMSPAR))
        line.parity = 'S';
    else if (parity == (PARENB | PARODD))
        line.parity = 'O';
    else if ((parity & PARENB) != 0)
        line.parity = 'E';
    line.stop_bits = (settings.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return line;
}

}  // namespace tty
