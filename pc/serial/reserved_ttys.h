// The host terminals a serial port must never take: the system console
// (the kernel's messages and a login may be on it; on many machines, virtual
// ones especially, it is /dev/ttyS0, the default COM1), the program's own
// terminal, and the pseudo-terminal multiplexer.  Taking either of the first
// two would set it raw and send the radio's bytes to whoever reads it;
// opening the multiplexer (/dev/ptmx, /dev/pts/ptmx) makes a new
// pseudo-terminal whose other end nobody has, so the port would talk to
// no one while seeming to work.
//
// Devices are compared by their device numbers, so any name for one (a link
// under /dev/serial/by-id, /dev/console, /dev/tty) is seen for what it is.
// The console devices are /dev/console and those the kernel lists in
// <sysfs>/console/active, with the virtual console that tty0 stands for; the
// own terminal is /dev/tty, the controlling terminal, and any standard
// stream that is a terminal.  The multiplexer is device 5:2 under either name.
#pragma once

#include <sys/types.h>

#include <string>

namespace pc {

enum class ReservedTty { none, system_console, own_terminal, pty_multiplexer };

ReservedTty reserved_tty(dev_t device, const std::string& sysfs_tty = "/sys/class/tty");

}  // namespace pc
