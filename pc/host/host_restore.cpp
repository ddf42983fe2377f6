#include "pc/host/host_restore.h"

#include "tty/tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <initializer_list>
#include <cstring>

namespace pc::host {
namespace {

enum class Kind { free_slot, terminal, serial };

struct Entry {
    Kind kind = Kind::free_slot;
    int fd = -1;
    termios saved{};
    std::array<char, 128> reset{};
    std::size_t reset_length = 0;
};

// A fixed table: the crash handler must not allocate.  Two serial lines and
// one terminal are all the programs ever hold.
std::array<Entry, 4> entries;

Entry* slot_for(int fd)
{
    for (auto& e : entries)
        if (e.kind != Kind::free_slot && e.fd == fd) return &e;
    for (auto& e : entries)
        if (e.kind == Kind::free_slot) return &e;
    return nullptr;
}

// SA_RESETHAND has put the default action back; the signal raised again is
// blocked until the handler returns, and then ends the process (a fault
// would also recur at once at the faulting instruction).
void on_crash(int sig)
{
    restore_all_after_crash();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void remember_terminal(int fd, const termios& saved, const char* reset_sequence)
{
    Entry* e = slot_for(fd);
    if (!e) return;
    e->kind = Kind::terminal;
    e->fd = fd;
    e->saved = saved;
    e->reset_length = reset_sequence ? std::min(std::strlen(reset_sequence), e->reset.size()) : 0;
    if (e->reset_length) std::memcpy(e->reset.data(), reset_sequence, e->reset_length);
}

void remember_serial(int fd, const termios& saved)
{
    Entry* e = slot_for(fd);
    if (!e) return;
    e->kind = Kind::serial;
    e->fd = fd;
    e->saved = saved;
    e->reset_length = 0;
}

void forget(int fd)
{
    for (auto& e : entries)
        if (e.kind != Kind::free_slot && e.fd == fd) e = Entry{};
}

void restore_all_after_crash()
{
    for (auto& e : entries) {
        if (e.kind == Kind::terminal) {
            if (e.reset_length) {
                ssize_t ignored = ::write(e.fd, e.reset.data(), e.reset_length);
                (void)ignored;
            }
            tty::restore(e.fd, e.saved);
        } else if (e.kind == Kind::serial) {
            int lines = TIOCM_DTR | TIOCM_RTS;
            ::ioctl(e.fd, TIOCMBIC, &lines);
            tty::restore(e.fd, e.saved);
            ::ioctl(e.fd, TIOCNXCL);  // the mark is the device's: it outlives the process
        }
    }
}

void install_crash_handlers()
{
    // A stack overflow leaves no room on the stack for the handler.
    static std::array<char, 64 * 1024> handler_stack;
    stack_t stack{};
    stack.ss_sp = handler_stack.data();
    stack.ss_size = handler_stack.size();
    const bool own_stack = ::sigaltstack(&stack, nullptr) == 0;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        struct sigaction sa {};
        sa.sa_handler = on_crash;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | (own_stack ? SA_ONSTACK : 0);
        ::sigaction(sig, &sa, nullptr);
    }
}

}  // namespace pc::host
