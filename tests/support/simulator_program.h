// A simulator program (ft767sim, tncsim) run for a test: started with its
// standard output on a pipe, its pseudo-terminal's path read from the first
// line it prints, the line opened the way a client opens it, and the
// program ended with SIGTERM.  One still running when the test ends is
// killed.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace test {

class SimulatorProgram {
public:
    SimulatorProgram(const char* program, const std::vector<std::string>& arguments = {});
    ~SimulatorProgram();
    SimulatorProgram(const SimulatorProgram&) = delete;
    SimulatorProgram& operator=(const SimulatorProgram&) = delete;

    // Empty when the program did not start or printed no path.
    const std::string& path() const { return path_; }
    // The pseudo-terminal raw at SPEED, with EXTRA_CFLAGS (CSTOPB) set; -1
    // when it cannot be opened.
    int open_line(speed_t speed, tcflag_t extra_cflags = 0) const;
    // Sends SIGTERM and returns the wait status; -1 when it was not running.
    int terminate();

private:
    pid_t pid_ = -1;
    std::string path_;
};

// Reads from FD until TEXT has come, or nothing has for a long while (a
// guard against hanging, not a timing check).
std::string read_until(int fd, const std::string& text);

}  // namespace test
