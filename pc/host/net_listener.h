// The network listener behind the rig-control bridge (KOVA_RIGCTLD): a TCP
// socket listening on one address, and the clients it accepted, each in one
// of a fixed number of places, the way a network card's driver hands a DOS
// program its connections.
//
// Everything is nonblocking and runs on the machine's one thread: the
// listening socket and every client are descriptors in the pump's poll().
// What a client sends waits in its place's input buffer until the system
// reads it; what the system writes goes out at once as far as the socket
// takes it, and the rest waits in the place's output buffer until the socket
// is writable again.
//
// The system hears of a client the way it hears of a received byte: on_poll()
// tells the machine that something happened (a client connected, sent bytes
// or went away), and the machine raises the listener's interrupt line.
//
// A place and its connection:
//   free        -> taken       a connection arrives
//   taken       -> taken       a connection arrives and no place is free:
//                              the client heard from the longest ago (it
//                              connected or last sent before all the others)
//                              is closed, and the new one takes its place
//   taken       -> ended       the client closed its sending side: what it
//                              sent is still read, the replies still go out
//   taken/ended -> free        the connection failed or was reset; more than
//                              max_output_bytes of replies are unread (a
//                              client that never reads); the system drops it
//   ended       -> free        the system asked for more of what the client
//                              sent and found nothing, and every reply has
//                              gone out (a change the system is still
//                              carrying out keeps the place: it reads on
//                              only after replying)
// While max_input_bytes wait unread in a place, its client is not read: TCP
// holds the rest back.  Each connection has a number no other one had, so
// that the system can tell a new client in a place from the one before.
#pragma once

#include <poll.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace pc {

class NetListener {
public:
    static constexpr int places = 8;
    static constexpr std::size_t max_input_bytes = 4096;
    static constexpr std::size_t max_output_bytes = 65536;
    static constexpr std::size_t max_poll_fds = 1 + places;
    // How often the system reads the radio again for its clients while one
    // asks (KOVA_RIGCTLD_REFRESH), by default: each reading holds the radio's
    // front panel under CAT for about 0.42 s with prompt timing, 1.7 s with
    // the prescribed waits.
    static constexpr int default_refresh_s = 5;

    struct Opening {
        std::unique_ptr<NetListener> listener;  // none: error says why
        std::string error;
    };
    // Listens on a numeric IPv4 or IPv6 address ("127.0.0.1", "::1") and a
    // port (0: any free one, see port()).
    static Opening open(const std::string& address, int port);

    ~NetListener();
    NetListener(const NetListener&) = delete;
    NetListener& operator=(const NetListener&) = delete;

    int port() const { return port_; }
    // Seconds between the system's readings of the radio for its clients; 0: none.
    int refresh_s() const { return refresh_s_; }
    void set_refresh_s(int seconds) { refresh_s_ = seconds; }

    // The descriptors for poll(), at most max_poll_fds; returns how many.
    std::size_t poll_fds(std::span<pollfd> fds);
    // Takes what poll() reported on the descriptors poll_fds() gave:
    // accepts, reads, sends.  Returns whether the system should hear of it.
    bool on_poll(std::span<const pollfd> fds);

    // Places are numbered 1 .. places.  The connection number of a free
    // place is 0.
    std::uint32_t connection(int place) const;
    // Up to max bytes the client sent, in order; 0 when none wait.
    std::size_t read(int place, char* bytes, std::size_t max);
    // Queues bytes for the client and sends what the socket takes now.
    void write(int place, std::string_view bytes);
    void drop(int place);
    // Closes every client and the listening socket; later calls do nothing.
    void close_all();

private:
    struct Place {
        int fd = -1;
        std::uint32_t connection = 0;
        bool ended = false;    // the client sends no more
        bool drained = false;  // ended, and the system found nothing more to read
        std::string input, output;
        std::uint64_t last_heard = 0;  // when it connected or last sent, in the order of such events
    };

    NetListener(int fd, int port) : listen_fd_(fd), port_(port) {}
    Place* place_at(int place);
    const Place* place_at(int place) const;
    void accept_clients();
    // Each returns whether the client is still there.
    bool receive(Place& p);
    bool send_output(Place& p);
    void close_place(Place& p);

    int listen_fd_;
    int port_;
    int refresh_s_ = default_refresh_s;
    std::uint32_t last_connection_ = 0;
    std::uint64_t last_heard_ = 0;
    std::array<Place, places> places_{};
    // Which place each descriptor poll_fds() gave belongs to (-1: the listener).
    std::array<int, max_poll_fds> polled_place_{};
};

}  // namespace pc
