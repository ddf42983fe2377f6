// A client of the rig-control bridge for the benchmarks, as another program
// would be one: a TCP connection to 127.0.0.1 with the small writes sent at
// once, each line sent and its reply's lines read back, blocking.
#pragma once

#include <string>

namespace bench {

class RigClient {
public:
    explicit RigClient(int port);
    ~RigClient();
    RigClient(const RigClient&) = delete;
    RigClient& operator=(const RigClient&) = delete;

    void send(const std::string& line);
    // The next `lines` lines received.
    std::string receive(int lines);
    // The lines received up to and with the line `last`.
    std::string receive_until(const std::string& last);
    // Seconds from sending the line to the end of its reply's `lines` lines.
    double ask_s(const std::string& line, int lines, std::string& reply);

private:
    int fd_;
};

}  // namespace bench
