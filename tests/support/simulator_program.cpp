#include "tests/support/simulator_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

SimulatorProgram::SimulatorProgram(const char* program, const std::vector<std::string>& arguments)
{
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (pid_ > 0) {
        path_ = read_until(out[0], "\n");
        if (path_.ends_with("\n"))
            path_.pop_back();
        else
            path_.clear();
    }
    ::close(out[0]);
}

SimulatorProgram::~SimulatorProgram()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

int SimulatorProgram::open_line(speed_t speed, tcflag_t extra_cflags) const
{
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios line{};
    bool set = ::tcgetattr(fd, &line) == 0;
    if (set) {
        ::cfmakeraw(&line);
        ::cfsetspeed(&line, speed);
        line.c_cflag |= extra_cflags | CLOCAL | CREAD;
        set = ::tcsetattr(fd, TCSANOW, &line) == 0;
    }
    if (!set) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int SimulatorProgram::terminate()
{
    if (pid_ <= 0) return -1;
    int status = -1;
    ::kill(pid_, SIGTERM);
    if (::waitpid(pid_, &status, 0) != pid_) status = -1;
    pid_ = -1;
    return status;
}

std::string read_until(int fd, const std::string& text)
{
    std::string got;
    while (got.find(text) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        char buffer[256];
        if (::poll(&p, 1, 10'000) <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

}  // namespace test
