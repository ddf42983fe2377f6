#include "pc/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace pc::termination_signals {
namespace {

int pipe_ends[2] = {-1, -1};

void on_signal(int sig)
{
    const unsigned char note = static_cast<unsigned char>(sig);
    const ssize_t written = ::write(pipe_ends[1], &note, 1);
    (void)written;  // a full pipe already holds a signal: the program is ending anyway
}

}  // namespace

void install()
{
    if (pipe_ends[0] >= 0) return;
    if (::pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

int pipe_fd()
{
    return pipe_ends[0];
}

int take()
{
    int sig = 0;
    unsigned char note = 0;
    while (pipe_ends[0] >= 0 && ::read(pipe_ends[0], &note, 1) == 1)
        if (sig == 0) sig = note;
    return sig;
}

}  // namespace pc::termination_signals
