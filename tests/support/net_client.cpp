#include "tests/support/net_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

NetClient::NetClient(int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
}

void NetClient::send(std::string_view text)
{
    if (fd_ >= 0) ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
}

void NetClient::finish_sending()
{
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void NetClient::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string NetClient::take()
{
    std::string text;
    char chunk[4096];
    while (fd_ >= 0) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) closed_by_server_ = true;
        break;
    }
    return text;
}

}  // namespace test
