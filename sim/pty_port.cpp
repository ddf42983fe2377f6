// The pseudo-terminal port of a simulated peer (how it works: pty_port.h).
#include "sim/pty_port.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tty/tty.h"

namespace sim {

namespace {

std::string failed(const std::string& what, int error = errno) { return what + ": " + std::strerror(error); }

}  // namespace

std::optional<PtyPort> PtyPort::open(std::string& error)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        error = failed("cannot open a pseudo-terminal");
        return std::nullopt;
    }
    // From here the port owns the descriptors and closes them on every way out.
    PtyPort port(master, -1, -1, {});
    std::array<char, 128> name{};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name.data(), name.size()) != 0) {
        error = failed("cannot set up the pseudo-terminal");
        return std::nullopt;
    }
    port.path_ = name.data();
    const int flags = ::fcntl(master, F_GETFL);
    if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = failed("cannot make the pseudo-terminal non-blocking");
        return std::nullopt;
    }

    port.slave_ = ::open(port.path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    const int unread = port.slave_ < 0 ? errno : tty::get(port.slave_, raw);
    if (unread != 0) {
        error = failed("cannot open " + port.path_, unread);
        return std::nullopt;
    }
    tty::make_raw(raw);
    if (const int unset = tty::apply(port.slave_, raw).error; unset != 0) {
        error = failed("cannot set raw mode on " + port.path_, unset);
        return std::nullopt;
    }

    // Watched after our own open, so only clients' opens and closes are
    // reported.  Without the watch the port still works; bytes sent while no
    // client was there may then reach the next one.
    port.watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (port.watch_ >= 0 && ::inotify_add_watch(port.watch_, port.path_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(port.watch_);
        port.watch_ = -1;
    }
    return port;
}

PtyPort::PtyPort(int master, int slave, int watch, std::string path)
    : master_(master), slave_(slave), watch_(watch), path_(std::move(path))
{
}

PtyPort::PtyPort(PtyPort&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      watch_(std::exchange(other.watch_, -1)),
      path_(std::move(other.path_))
{
}

PtyPort& PtyPort::operator=(PtyPort&& other) noexcept
{
    if (this != &other) {
        close_all();
        master_ = std::exchange(other.master_, -1);
        slave_ = std::exchange(other.slave_, -1);
        watch_ = std::exchange(other.watch_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

PtyPort::~PtyPort() { close_all(); }

void PtyPort::close_all()
{
    for (int* fd : {&watch_, &slave_, &master_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

bool PtyPort::read(std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::array<std::uint8_t, 256> buffer{};
    for (;;) {
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing more waiting (EAGAIN), or no client (EIO): the line is silent.
        if (n == 0 || errno == EAGAIN || errno == EIO) return true;
        error = failed("cannot read " + path_);
        return false;
    }
}

void PtyPort::write(std::uint8_t byte)
{
    if (!has_client()) return;
    while (::write(master_, &byte, 1) < 0 && errno == EINTR) {
    }
}

LineSettings PtyPort::line() const
{
    termios settings{};
    if (tty::get(slave_, settings) != 0) return {};
    const tty::Line line = tty::line_of(settings);
    return {line.baud, line.data_bits, line.parity, line.stop_bits};
}

void PtyPort::follow_clients()
{
    alignas(inotify_event) std::array<char, 4096> events{};
    const int clients_before = clients_;
    for (;;) {
        const ssize_t n = ::read(watch_, events.data(), events.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
            if ((event->mask & IN_OPEN) != 0) ++clients_;
            if ((event->mask & IN_CLOSE) != 0 && clients_ > 0) --clients_;
            // Events were lost: the count is unknown, so take a client to be there.
            if ((event->mask & IN_Q_OVERFLOW) != 0) clients_ = std::max(clients_, 1);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (clients_before > 0 && clients_ == 0) ::tcflush(slave_, TCIFLUSH);
}

}  // namespace sim
