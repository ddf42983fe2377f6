#include "pc/serial/device_holder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace pc {
namespace {

// Whether the descriptor /proc/PID/fd/FD is the master side of pty `number`.
bool is_master_of(const std::string& pid, const char* fd, const struct stat& target, int number)
{
    if (number < 0 || !S_ISCHR(target.st_mode) || target.st_rdev != makedev(5, 2)) return false;  // ptmx
    std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
    for (std::string line; std::getline(info, line);)
        if (line.rfind("tty-index:", 0) == 0) return std::atoi(line.c_str() + 10) == number;
    return false;
}

// "name (pid N)" of a process, where /proc tells its name.
std::string process_text(const std::string& pid)
{
    std::string name;
    std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
    return (name.empty() ? "a program" : name) + " (pid " + pid + ")";
}

// The process holding the flock on the device, from /proc/locks, whose lines
// read "1: FLOCK  ADVISORY  WRITE 4207 00:1e:3 0 EOF" (the file's device in
// hex, its inode in decimal).  The lock is what refused us: other processes
// may hold the device open without it (a simulator its own pty, a getty).
std::string lock_holder_of(const struct stat& device, const std::string& self)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        char kind[16] = {}, pid[16] = {};
        unsigned major_number = 0, minor_number = 0;
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(), "%*s %15s %*s %*s %15s %x:%x:%lu", kind, pid, &major_number, &minor_number,
                        &inode) == 5 &&
            std::strcmp(kind, "FLOCK") == 0 && pid != self && major_number == major(device.st_dev) &&
            minor_number == minor(device.st_dev) && inode == device.st_ino)
            return process_text(pid);
    }
    return {};
}

}  // namespace

int pty_number(dev_t device)
{
    const unsigned major_number = major(device);
    return major_number >= 136 && major_number <= 143 ? static_cast<int>((major_number - 136) * 256 + minor(device)) : -1;
}

DeviceHolders holders_of(const std::string& path)
{
    DeviceHolders holders;
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0) return holders;
    const std::string self = std::to_string(::getpid());
    holders.lock_holder = lock_holder_of(device, self);
    const int number = pty_number(device.st_rdev);
    DIR* proc = ::opendir("/proc");
    if (!proc) return holders;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        const std::string fd_dir = "/proc/" + pid + "/fd";
        DIR* fds = ::opendir(fd_dir.c_str());
        if (!fds) continue;
        bool holds = false, far_end = false;
        while (const dirent* fd = ::readdir(fds)) {
            struct stat target {};
            if (fd->d_name[0] == '.' || ::stat((fd_dir + "/" + fd->d_name).c_str(), &target) != 0) continue;
            holds = holds || (S_ISCHR(target.st_mode) && target.st_rdev == device.st_rdev);
            far_end = far_end || is_master_of(pid, fd->d_name, target, number);
        }
        ::closedir(fds);
        if (holds && !far_end) {
            holders.opener = process_text(pid);
            break;
        }
    }
    ::closedir(proc);
    return holders;
}

std::string holder_of(const std::string& path)
{
    DeviceHolders holders = holders_of(path);
    return holders.lock_holder.empty() ? std::move(holders.opener) : std::move(holders.lock_holder);
}

}  // namespace pc
