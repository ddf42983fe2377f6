#include "bench/support.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace bench {

pid_t spawn(const std::vector<std::string>& command, int& stdout_fd, const char* directory, int* stdin_fd)
{
    int fds[2], in[2] = {-1, -1};
    if (::pipe(fds) != 0) return -1;
    if (stdin_fd && ::pipe(in) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (stdin_fd) {
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
    }
    if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    stdout_fd = fds[0];
    if (stdin_fd) {
        ::close(in[0]);
        *stdin_fd = in[1];
    }
    return pid;
}

PeerProgram::PeerProgram(const std::vector<std::string>& command, bool takes_input)
{
    pid_ = spawn(command, output_, nullptr, takes_input ? &input_ : nullptr);
    if (pid_ >= 0) path_ = read_line();
}

std::string PeerProgram::read_line()
{
    std::string line;
    char c = 0;
    while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

std::string PeerProgram::answer(const std::string& line)
{
    const std::string sent = line + "\n";
    if (::write(input_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return {};
    return read_line();
}

PeerProgram::~PeerProgram()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
    if (input_ >= 0) ::close(input_);
}

ProcessUse process_use(pid_t pid)
{
    ProcessUse use;
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long run_ns = 0;
    schedstat >> run_ns;
    use.cpu_s = static_cast<double>(run_ns) / 1e9;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) use.sleeps = std::atol(line.c_str() + line.find(':') + 1);
    return use;
}

double control_transaction_s(int reply_bytes)
{
    return 0.100 + 0.225 + 0.025 + 0.100 + 0.015 * reply_bytes;
}

double loader_transaction_s(int reply_bytes)
{
    return 0.100 + 0.225 + 0.100 + 0.015 * reply_bytes;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Spread spread(std::vector<double> figures)
{
    if (figures.empty()) return {};
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    return {figures.front(), n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2};
}

const char* verdict(double figure, double limit)
{
    return figure <= limit ? "ok" : "MISSED";
}

int begin(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 3;
    return repeats > 0 ? repeats : 3;
}

}  // namespace bench
