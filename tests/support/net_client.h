// A network client for tests: a TCP connection to a port on 127.0.0.1 that
// sends text and takes what has arrived without waiting (on the loopback a
// reply written is there at once).
#pragma once

#include <string>
#include <string_view>

namespace test {

class NetClient {
public:
    explicit NetClient(int port);
    ~NetClient() { close(); }
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void send(std::string_view text);
    // Ends the sending side only: the server may still answer.
    void finish_sending();
    void close();
    // Everything received since the last take.
    std::string take();
    // Whether the server closed the connection (read at the end of take()).
    bool closed_by_server() const { return closed_by_server_; }

private:
    int fd_ = -1;
    bool closed_by_server_ = false;
};

}  // namespace test
