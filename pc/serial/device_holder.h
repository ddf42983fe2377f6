// Who holds a serial device that refused us, for the operator: the process
// holding its lock (the lock is what refused us; others may hold the device
// open without it, as a simulator its own pty or a getty), or else a
// process that has it open (one that marked it exclusive without a lock).
// A process that holds a pty's master side is the device's far end (a
// simulated radio on its pty), not a competitor for it, even if it keeps
// the slave side open too.  Only /proc tells, and only of processes we may
// look at.
#pragma once

#include <sys/types.h>

#include <string>

namespace pc {

// The number of a pseudo-terminal's slave side (/dev/pts/N), or -1 for
// another device: the Unix 98 pty slaves have majors 136 to 143.
int pty_number(dev_t device);

// Each "name (pid N)", or empty where /proc does not tell; never this process.
struct DeviceHolders {
    std::string lock_holder;  // the process holding the device's flock
    std::string opener;       // a process that has it open, not its far end
};
DeviceHolders holders_of(const std::string& path);

// The lock holder, or else an opener.
std::string holder_of(const std::string& path);

}  // namespace pc
