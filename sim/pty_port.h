// A pseudo-terminal that stands for the serial port a simulated peer is
// plugged into.  The client (kova, a terminal program, a test) opens the
// slave path as if it were /dev/ttyS0; the peer reads and writes the master.
//
// How it works:
// - The port holds one slave descriptor of its own, so the master never sees
//   the slave closed: clients come and go without the master reading EIO or
//   polling POLLHUP, and nothing has to spin or retry.
// - Holding the slave means the bytes the peer writes while no client is
//   there would wait in the slave's input for the next client.  A serial line
//   loses bytes sent to nobody, so the port follows the clients' opens and
//   closes of the slave (inotify): when the last client closes it, what is
//   waiting is discarded, and until the next one opens it, bytes are dropped.
//   (Discarding on the next open instead would race with that client's first
//   read.)
// - The client's line settings are the slave's termios (speed, data bits,
//   parity, stop bits); a pty keeps them although it has no real line.
// - The slave starts in raw mode, so no line discipline changes or echoes
//   the bytes before a client sets its own mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/line_settings.h"

namespace sim {

class PtyPort {
public:
    // Opens a new pseudo-terminal.  On failure returns nothing with ERROR
    // saying why.
    static std::optional<PtyPort> open(std::string& error);

    PtyPort(PtyPort&& other) noexcept;
    PtyPort& operator=(PtyPort&& other) noexcept;
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    ~PtyPort();

    // The slave path clients open, e.g. /dev/pts/3.
    const std::string& path() const { return path_; }

    // For poll: readable when the client sent bytes.
    int fd() const { return master_; }
    // For poll: readable when a client opened or closed the port; -1 where
    // that cannot be watched (the port then takes a client to be always there).
    int client_watch_fd() const { return watch_; }

    // Appends what the client sent to BYTES without waiting.  Returns false
    // on a failure of the port itself, with ERROR saying why.
    bool read(std::vector<std::uint8_t>& bytes, std::string& error);

    // Puts one byte on the line.  With no client, or when it does not fit
    // because the client is not reading, the byte is lost, as on a serial line.
    void write(std::uint8_t byte);

    // The line settings the client has set.
    LineSettings line() const;

    // Call when client_watch_fd() is readable: counts the clients' opens and
    // closes.
    void follow_clients();
    bool has_client() const { return watch_ < 0 || clients_ > 0; }

private:
    PtyPort(int master, int slave, int watch, std::string path);
    void close_all();

    int master_ = -1;
    int slave_ = -1;
    int watch_ = -1;
    int clients_ = 0;  // open descriptions of the slave other than our own
    std::string path_;
};

}  // namespace sim
