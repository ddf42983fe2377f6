#include "bench/rig_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace bench {

RigClient::RigClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::perror("connect");
    const int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

RigClient::~RigClient()
{
    ::close(fd_);
}

void RigClient::send(const std::string& line)
{
    (void)!::send(fd_, line.data(), line.size(), 0);
}

std::string RigClient::receive(int lines)
{
    std::string reply;
    char c = 0;
    while (lines > 0 && ::recv(fd_, &c, 1, 0) == 1) {
        reply += c;
        if (c == '\n') --lines;
    }
    return reply;
}

std::string RigClient::receive_until(const std::string& last)
{
    std::string reply;
    for (std::string line = receive(1); !line.empty(); line = receive(1)) {
        reply += line;
        if (line == last + "\n") break;
    }
    return reply;
}

double RigClient::ask_s(const std::string& line, int lines, std::string& reply)
{
    const auto started = std::chrono::steady_clock::now();
    send(line);
    reply = receive(lines);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace bench
