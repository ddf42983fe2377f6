#include "sim/pty_runner.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/pty_port.h"

namespace sim {

namespace {

// A longer line of the standard input is cut here.
constexpr std::size_t max_input_line = 200;

std::int64_t monotonic_us()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

// A symlink to the pty for the life of the program.  An old symlink at the
// path (left by a run that was killed) is replaced; anything else there is
// left alone and the link is refused.
class Link {
public:
    bool make(const std::string& path, const std::string& target, std::string& error)
    {
        struct stat existing {};
        if (::lstat(path.c_str(), &existing) == 0) {
            if (!S_ISLNK(existing.st_mode)) {
                error = path + " exists and is not a symlink";
                return false;
            }
            ::unlink(path.c_str());
        }
        if (::symlink(target.c_str(), path.c_str()) != 0) {
            error = "cannot make the link " + path + ": " + std::strerror(errno);
            return false;
        }
        path_ = path;
        target_ = target;
        return true;
    }

    // Removes the link if it is still ours.
    ~Link()
    {
        if (path_.empty()) return;
        std::vector<char> points_to(target_.size() + 2);
        const ssize_t n = ::readlink(path_.c_str(), points_to.data(), points_to.size());
        if (n >= 0 && std::string_view(points_to.data(), static_cast<std::size_t>(n)) == target_) {
            ::unlink(path_.c_str());
        }
    }

private:
    std::string path_;
    std::string target_;
};

}  // namespace

int run_on_pty(Peer& peer, const PtyRun& run)
{
    // The ending signals are taken as events of the loop, never asynchronously.
    sigset_t ending{};
    sigemptyset(&ending);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
    const int signal_fd = ::sigprocmask(SIG_BLOCK, &ending, nullptr) == 0 ? ::signalfd(-1, &ending, SFD_CLOEXEC) : -1;
    if (signal_fd < 0) {
        std::fprintf(stderr, "%s: cannot take signals: %s\n", run.program, std::strerror(errno));
        return 1;
    }

    std::string error;
    std::optional<PtyPort> port = PtyPort::open(error);
    if (!port) {
        std::fprintf(stderr, "%s: %s\n", run.program, error.c_str());
        return 1;
    }
    Link link;
    if (!run.link_path.empty() && !link.make(run.link_path, port->path(), error)) {
        std::fprintf(stderr, "%s: %s\n", run.program, error.c_str());
        return 1;
    }
    std::printf("%s\n", port->path().c_str());
    std::fflush(stdout);

    std::deque<TimedByte> outgoing;
    std::optional<LineSettings> hinted_line;
    std::vector<std::uint8_t> heard;
    bool computer_ready = port->has_client();
    bool input_open = static_cast<bool>(run.input_line);
    std::string typed;
    if (computer_ready) peer.set_computer_ready(true, monotonic_us());

    for (;;) {
        std::int64_t now_us = monotonic_us();
        if (const auto wake = peer.next_wake_us(); wake && *wake <= now_us) {
            peer.set_line(port->line());
            for (const TimedByte& b : peer.wake(now_us)) outgoing.push_back(b);
        }
        while (!outgoing.empty() && outgoing.front().start_us <= now_us) {
            port->write(outgoing.front().value);
            outgoing.pop_front();
        }

        std::optional<std::int64_t> next_us = peer.next_wake_us();
        if (!outgoing.empty()) next_us = std::min(next_us.value_or(outgoing.front().start_us), outgoing.front().start_us);
        timespec wait{};
        timespec* timeout = nullptr;
        if (next_us) {
            const std::int64_t wait_us = std::max<std::int64_t>(*next_us - now_us, 0);
            wait.tv_sec = static_cast<time_t>(wait_us / 1'000'000);
            wait.tv_nsec = static_cast<long>(wait_us % 1'000'000 * 1'000);
            timeout = &wait;
        }
        std::array<pollfd, 4> fds{{{port->fd(), POLLIN, 0},
                                   {signal_fd, POLLIN, 0},
                                   {port->client_watch_fd(), POLLIN, 0},
                                   {input_open ? STDIN_FILENO : -1, POLLIN, 0}}};
        if (::ppoll(fds.data(), fds.size(), timeout, nullptr) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "%s: poll: %s\n", run.program, std::strerror(errno));
            return 1;
        }
        if ((fds[1].revents & POLLIN) != 0) break;
        if ((fds[3].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char bytes[512];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0 && !(n < 0 && errno == EINTR)) input_open = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (bytes[i] != '\n') {
                    if (typed.size() < max_input_line) typed += bytes[i];
                    continue;
                }
                run.input_line(typed);
                typed.clear();
            }
        }
        now_us = monotonic_us();
        // Clients first, so a new client is known before its first bytes are.
        if ((fds[2].revents & POLLIN) != 0) {
            port->follow_clients();
            if (port->has_client() != computer_ready) {
                computer_ready = port->has_client();
                peer.set_computer_ready(computer_ready, now_us);
            }
        }
        if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;

        heard.clear();
        if (!port->read(heard, error)) {
            std::fprintf(stderr, "%s: %s\n", run.program, error.c_str());
            return 1;
        }
        const LineSettings line = port->line();
        peer.set_line(line);
        if (!heard.empty() && line != peer.own_line() && hinted_line != line) {
            std::fprintf(stderr, "%s: the client's line is %s, %s's is %s: bytes ignored\n", run.program,
                         line_text(line).c_str(), run.device, line_text(peer.own_line()).c_str());
            hinted_line = line;
        }
        for (const std::uint8_t byte : heard) {
            for (const TimedByte& answer : peer.hear(byte, monotonic_us())) outgoing.push_back(answer);
            if (run.after_heard) run.after_heard();
        }
    }
    return 0;
}

}  // namespace sim
