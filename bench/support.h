// What the benchmarks share: the simulated peers as programs of their own on
// pseudo-terminals, what a process has used, the prescribed waits of the two
// CAT transactions, and how repeated measurements are summed up.
//
// Figures taken on a busy machine only ever come out worse (a wait ends
// late, a wake-up costs more), so each figure is measured several times and
// the best is the one reported, with the median beside it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Starts a program with its standard output on a pipe (and in `directory`
// when one is given, and its standard input on a pipe when `stdin_fd` is
// given); returns its pid, or -1.
pid_t spawn(const std::vector<std::string>& command, int& stdout_fd, const char* directory = nullptr, int* stdin_fd = nullptr);

// ft767sim or tncsim with its options, on a pseudo-terminal whose path it
// printed; ended by SIGTERM with the object.  One that takes lines on its
// standard input (ft767sim --panel) answers each with a line.
class PeerProgram {
public:
    explicit PeerProgram(const std::vector<std::string>& command, bool takes_input = false);
    ~PeerProgram();
    PeerProgram(const PeerProgram&) = delete;
    PeerProgram& operator=(const PeerProgram&) = delete;

    // Empty when the program could not be started.
    const std::string& path() const { return path_; }
    // The line's answer, without its line end.
    std::string answer(const std::string& line);

private:
    std::string read_line();

    pid_t pid_ = -1;
    int output_ = -1, input_ = -1;
    std::string path_;
};

// A process's processor time (to the nanosecond, from the scheduler) and
// the times it went to sleep of its own accord, each one a wake-up later.
struct ProcessUse {
    double cpu_s = 0;
    long sleeps = 0;
};
ProcessUse process_use(pid_t pid);

// The prescribed waits of one transaction with an n-byte reply: 5 x 20 ms
// for the command, 225 ms for the echo, 5 x 20 ms for the acknowledge and
// 15 ms per reply byte; the control program also pauses 25 ms after judging
// the echo.
double control_transaction_s(int reply_bytes);
double loader_transaction_s(int reply_bytes);

// Wall seconds, on the steady clock, since `start`.
double seconds_since(std::chrono::steady_clock::time_point start);

struct Spread {
    double best = 0;    // the lowest
    double median = 0;
};
Spread spread(std::vector<double> figures);

// "ok" or "MISSED" for a figure against its upper limit.
const char* verdict(double figure, double limit);

// The start of a benchmark's main: the repeat count from its command line
// (default 3); its figures are printed as they are measured, also into a
// file or a pipe.
int begin(int argc, char** argv);

}  // namespace bench
