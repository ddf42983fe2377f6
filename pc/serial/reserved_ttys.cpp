#include "pc/serial/reserved_ttys.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

namespace pc {
namespace {

const dev_t controlling_tty_device = makedev(5, 0);  // /dev/tty
const dev_t console_device = makedev(5, 1);          // /dev/console
const dev_t pty_multiplexer_device = makedev(5, 2);  // /dev/ptmx, /dev/pts/ptmx

// The device number a sysfs tty directory gives in its "dev" file ("4:64").
bool sysfs_device(const std::string& directory, dev_t& device)
{
    std::ifstream file(directory + "/dev");
    unsigned major_number = 0, minor_number = 0;
    char colon = 0;
    if (!(file >> major_number >> colon >> minor_number) || colon != ':') return false;
    device = makedev(major_number, minor_number);
    return true;
}

bool is_console(dev_t device, const std::string& sysfs_tty)
{
    if (device == console_device) return true;
    std::ifstream active(sysfs_tty + "/console/active");
    std::string name;
    while (active >> name) {
        dev_t listed = 0;
        if (sysfs_device(sysfs_tty + "/" + name, listed) && listed == device) return true;
        // tty0 is whichever virtual console is in front: that one too.
        std::ifstream in_front(sysfs_tty + "/" + name + "/active");
        std::string front;
        if (in_front >> front && sysfs_device(sysfs_tty + "/" + front, listed) && listed == device) return true;
    }
    return false;
}

// The controlling terminal, from field 7 of /proc/self/stat (after the
// command name, which may hold spaces and parentheses); 0 for none.
dev_t controlling_terminal()
{
    std::ifstream file("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state, parent, group, session;
    unsigned long tty_nr = 0;
    if (!(fields >> state >> parent >> group >> session >> tty_nr) || tty_nr == 0) return 0;
    return makedev((tty_nr >> 8) & 0xFFF, (tty_nr & 0xFF) | ((tty_nr >> 12) & 0xFFF00));
}

bool is_own_terminal(dev_t device)
{
    if (device == controlling_tty_device || device == controlling_terminal()) return true;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::isatty(fd) && ::fstat(fd, &stream) == 0 && stream.st_rdev == device) return true;
    }
    return false;
}

}  // namespace

ReservedTty reserved_tty(dev_t device, const std::string& sysfs_tty)
{
    if (device == pty_multiplexer_device) return ReservedTty::pty_multiplexer;
    if (is_own_terminal(device)) return ReservedTty::own_terminal;
    if (is_console(device, sysfs_tty)) return ReservedTty::system_console;
    return ReservedTty::none;
}

}  // namespace pc
