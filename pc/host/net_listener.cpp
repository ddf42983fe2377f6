/*
 * Serves a fixed set of TCP clients from the caller's own poll loop, without blocking. In each
 * round the caller has poll_fds fill its list, polls it, and passes those entries in the same
 * order to on_poll, which accepts clients, gathers input and sends waiting output. Between rounds
 * read and write work on the buffers of a place, numbered from 1 outside and from 0 inside. A
 * descriptor below 0 marks a free place.
 */
#include "pc/host/net_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {
namespace {

constexpr int listen_backlog = 8;

// An interrupted call counts too: nothing is lost, and a later round tries again.
bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

NetListener::Opening NetListener::open(const std::string& address, int port)
{
    // Both pointers look at this one storage, so inet_pton writes the address straight to where
    // bind reads it.
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *v6;
    } else {
        return {nullptr, address + " is not a numeric IPv4 or IPv6 address."};
    }

    const std::string where = address + " port " + std::to_string(port);
    // The socket must not block, since accept_clients calls accept until nobody is left waiting.
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return {nullptr, "cannot listen on " + where + ": " + std::strerror(errno) + "."};
    // Lets a restarted program bind the port while connections of the earlier run are still in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, listen_backlog) != 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        std::string advice = error == EADDRINUSE ? " (is another rig-control server running there?)" : "";
        return {nullptr, "cannot listen on " + where + ": " + std::strerror(error) + advice + "."};
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    // Asked of the system because port 0 makes it choose one.
    const int bound = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return {std::unique_ptr<NetListener>(new NetListener(fd, bound)), {}};
}

NetListener::~NetListener()
{
    close_all();
}

// May be called more than once; afterwards poll_fds offers nothing.
void NetListener::close_all()
{
    for (Place& p : places_) close_place(p);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
}

// Null for a number out of range or a free place, so the calls below do nothing for a client that
// has gone.
NetListener::Place* NetListener::place_at(int place)
{
    if (place < 1 || place > places) return nullptr;
    Place& p = places_[static_cast<std::size_t>(place - 1)];
    return p.fd >= 0 ? &p : nullptr;
}

const NetListener::Place* NetListener::place_at(int place) const
{
    return const_cast<NetListener*>(this)->place_at(place);
}

// fds needs room for the listening socket and every place. polled_place_ notes whose entry each
// one is, with -1 for the listening socket, and holds until the next call.
std::size_t NetListener::poll_fds(std::span<pollfd> fds)
{
    std::size_t count = 0;
    if (listen_fd_ < 0) return 0;
    polled_place_[count] = -1;
    fds[count++] = {listen_fd_, POLLIN, 0};
    for (int i = 0; i < places; ++i) {
        Place& p = places_[static_cast<std::size_t>(i)];
        if (p.fd < 0) continue;
        short events = 0;
        // A full buffer stops the reading until read makes room, and TCP then slows the sender. An
        // ended connection stays readable for good, so asking again would wake poll at once every
        // time.
        if (!p.ended && p.input.size() < max_input_bytes) events |= POLLIN;
        if (!p.output.empty()) events |= POLLOUT;
        // Left out altogether, since poll reports hang-ups and errors even when no event is asked
        // for.
        if (events == 0) continue;
        polled_place_[count] = i;
        fds[count++] = {p.fd, events, 0};
    }
    return count;
}

// True when a client may have come, sent something or gone; room for output alone is no news.
bool NetListener::on_poll(std::span<const pollfd> fds)
{
    bool news = false;
    for (std::size_t i = 0; i < fds.size() && i < polled_place_.size(); ++i) {
        if (!fds[i].revents) continue;
        if (polled_place_[i] < 0) {
            accept_clients();
            news = true;
            continue;
        }
        Place& p = places_[static_cast<std::size_t>(polled_place_[i])];
        // The listening socket's entry comes first, and accepting may have closed this place or
        // given it away. Events for a descriptor it no longer has are skipped.
        if (p.fd != fds[i].fd) continue;
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) news = true;
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !receive(p)) continue;
        if (fds[i].revents & POLLOUT) send_output(p);
    }
    return news;
}

void NetListener::accept_clients()
{
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        Place* free_place = nullptr;
        for (Place& p : places_)
            if (p.fd < 0 && !free_place) free_place = &p;
        if (!free_place) {
            // Every place is taken: the client heard from the longest ago
            // gives way, so that connections that never say anything cannot
            // lock the others out.
            free_place = &*std::min_element(places_.begin(), places_.end(),
                                            [](const Place& a, const Place& b) { return a.last_heard < b.last_heard; });
            // Closed before the assignment below, which would otherwise lose the old descriptor
            // while it is open.
            close_place(*free_place);
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // replies are short and awaited
        *free_place = Place{fd, ++last_connection_, false, false, {}, {}, ++last_heard_};
    }
}

bool NetListener::receive(Place& p)
{
    // The full-buffer test also protects the end test below: recv with a length of 0 returns 0,
    // which would look like the client closing.
    if (p.ended || p.input.size() >= max_input_bytes) return true;
    char chunk[max_input_bytes];
    const ssize_t n = ::recv(p.fd, chunk, max_input_bytes - p.input.size(), 0);
    if (n > 0) {
        p.input.append(chunk, static_cast<std::size_t>(n));
        // A running count, not a time; the lowest marks the client silent the longest.
        p.last_heard = ++last_heard_;
    } else if (n == 0) {
        // The place stays, because input already gathered has still to be read and answered.
        p.ended = true;
    } else if (!would_block(errno)) {
        close_place(p);
        return false;
    }
    return true;
}

bool NetListener::send_output(Place& p)
{
    while (!p.output.empty()) {
        // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(p.fd, p.output.data(), p.output.size(), MSG_NOSIGNAL);
        if (n > 0) {
            p.output.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && would_block(errno)) {
            break;
        } else {
            close_place(p);
            return false;
        }
    }
    // Measured after sending, so only what the system would not take counts towards the limit.
    if (p.output.size() > max_output_bytes || (p.output.empty() && p.drained)) {
        close_place(p);  // it does not read what it asks for, or all is said
        return false;
    }
    return true;
}

void NetListener::close_place(Place& p)
{
    if (p.fd >= 0) ::close(p.fd);
    p = Place{};
}

std::uint32_t NetListener::connection(int place) const
{
    const Place* p = place_at(place);
    return p ? p->connection : 0;
}

std::size_t NetListener::read(int place, char* bytes, std::size_t max)
{
    Place* p = place_at(place);
    if (!p) return 0;
    const std::size_t n = std::min(max, p->input.size());
    p->input.copy(bytes, n);
    p->input.erase(0, n);
    // Only an empty read after the end closes the place. A client that sends two bytes and closes
    // gets them read first, then its reply written, and the next read returns 0 and lets go once
    // the output is out.
    if (n == 0 && p->ended) {
        p->drained = true;
        if (p->output.empty()) close_place(*p);
    }
    return n;
}

// Sends at once what the system takes and leaves the rest to on_poll. The place may be closed on
// return.
void NetListener::write(int place, std::string_view bytes)
{
    Place* p = place_at(place);
    if (!p) return;
    p->output.append(bytes);
    send_output(*p);
}

// Output not yet sent is lost.
void NetListener::drop(int place)
{
    if (Place* p = place_at(place)) close_place(*p);
}

}  // namespace pc
