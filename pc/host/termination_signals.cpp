#include "pc/host/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace pc::termination_signals {
namespace {

int pipe_ends[2] = {-1, -1};
// Set after a note went into the pipe: the pump asks for a signal at every
// turn, and an idle program should not pay a read of the pipe for each.
volatile std::sig_atomic_t noted = 0;

// The fixed signals; the real-time ones are added at run time (glibc keeps
// the first few for itself and moves SIGRTMIN past them).
constexpr int fixed_signals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU,   SIGXFSZ, SIGSTKFLT, SIGIO,   SIGPWR,
};

template <typename Action>
void for_each_signal(Action action)
{
    for (int sig : fixed_signals) action(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) action(sig);
}

void on_signal(int sig)
{
    const unsigned char note = static_cast<unsigned char>(sig);
    const ssize_t written = ::write(pipe_ends[1], &note, 1);
    (void)written;  // a full pipe already holds a signal: the program is ending anyway
    noted = 1;
}

void set_action(int sig, void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void install()
{
    if (pipe_ends[0] < 0 && ::pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    for_each_signal([](int sig) { set_action(sig, on_signal); });
    std::signal(SIGPIPE, SIG_IGN);
}

void restore_default_actions()
{
    if (pipe_ends[0] < 0) return;
    for_each_signal([](int sig) { set_action(sig, SIG_DFL); });
}

int pipe_fd()
{
    return pipe_ends[0];
}

int take()
{
    if (!noted) return 0;
    noted = 0;  // before the read: a signal arriving meanwhile is read now or noted again
    int sig = 0;
    unsigned char note = 0;
    while (pipe_ends[0] >= 0 && ::read(pipe_ends[0], &note, 1) == 1)
        if (sig == 0) sig = note;
    return sig;
}

}  // namespace pc::termination_signals
