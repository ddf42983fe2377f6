// Who holds a serial device that refused us, for the operator: the process
// holding its lock (the lock is what refused us; others may hold the device
// open without it, as a simulator its own pty or a getty), or else a
// process that has it open (one that marked it exclusive without a lock).
// A process that holds a pty's master side is the device's far end (a
// simulated radio on its pty), not a competitor for it, even if it keeps
// the slave side open too.  Only /proc tells, and only of processes we may
// look at.
#pragma once

#include <string>

namespace pc {

// "name (pid N)", or empty where /proc does not tell.  Never this process.
std::string holder_of(const std::string& path);

}  // namespace pc
