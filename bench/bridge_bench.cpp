// The rig-control bridge's answers, timed from a client on the loopback.
//
// The program's own code runs on the real clock against the simulated radio
// in this process, with the network listener on a free port: the main menu
// waits for its key while a client, on a thread of its own as another
// program would be, sends its lines and waits for each reply.
//
// A frequency query is answered from the status record: its wall time is
// set against what a direct query of the radio costs (CAT on and CAT off,
// each an 86-byte reply: the client of this radio that brackets a query so
// takes about 3.5 s of prescribed waits).  A set-frequency request is set
// against the prescribed waits of the same operation from the keyboard: CAT
// on (86), select VFO A (5), set frequency (5), CAT off (86), each
// transaction bench::control_transaction_s.
//
//   kova_bench_bridge [QUERIES [SETS]]     (defaults 2000 and 5)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/radio_link.h"
#include "bench/support.h"
#include "modules/kovacomm.h"
#include "modules/kovamenu.h"
#include "modules/kovarig.h"
#include "pc/machine.h"
#include "pc/serial_sim_line.h"
#include "pc/terminal_headless.h"
#include "sim/ft767.h"

namespace {

using WallClock = std::chrono::steady_clock;
using bench::control_transaction_s;

struct Finished {};

class Client {
public:
    explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::perror("connect");
        const int yes = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    ~Client() { ::close(fd_); }

    // Seconds from sending the line to the end of its reply's `lines` lines.
    double ask_s(const std::string& line, int lines, std::string& reply)
    {
        reply.clear();
        const auto started = WallClock::now();
        ::send(fd_, line.data(), line.size(), 0);
        char c = 0;
        while (lines > 0 && ::recv(fd_, &c, 1, 0) == 1) {
            reply += c;
            if (c == '\n') --lines;
        }
        return std::chrono::duration<double>(WallClock::now() - started).count();
    }

private:
    int fd_;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
    const int queries = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int sets = argc > 2 ? std::atoi(argv[2]) : 5;

    pc::MachineSetup setup;
    setup.clock = std::make_unique<pc::RealClock>();
    setup.terminal = std::make_unique<pc::HeadlessTerminal>();
    setup.sound = pc::SoundMode::off;
    setup.serial[0] = std::make_unique<pc::SimulatedLine>(std::make_unique<sim::Ft767>());
    auto opening = pc::NetListener::open("127.0.0.1", 0);
    if (!opening.listener) {
        std::fprintf(stderr, "kova_bench_bridge: %s\n", opening.error.c_str());
        return 1;
    }
    setup.net_listener = std::move(opening.listener);
    pc::Machine machine(std::move(setup));
    const int port = machine.net->port();

    bench::start_radio_link();
    RIGSTART();

    std::atomic<bool> done = false;
    machine.on_input_wait = [&done] {
        if (done) throw Finished{};
    };
    std::vector<double> query_s, set_s;
    bool replies_right = true;
    std::thread client_thread([&] {
        Client client(port);
        std::string reply;
        for (int i = 0; i < queries; ++i) {
            query_s.push_back(client.ask_s("f\n", 1, reply));
            replies_right = replies_right && (reply == "14250000\n" || reply == "7074000\n");
        }
        for (int i = 0; i < sets; ++i) {
            set_s.push_back(client.ask_s(i % 2 == 0 ? "F 7074000\n" : "F 14250000\n", 1, reply));
            replies_right = replies_right && reply == "RPRT 0\n";
        }
        done = true;
    });
    try {
        for (;;) MAINMENU();
    } catch (const Finished&) {
    }
    client_thread.join();
    RIGSTOP();
    COMMEXITPROC();

    if (!replies_right) std::printf("  (some replies were not as expected)\n");
    const double direct_s = control_transaction_s(86) + control_transaction_s(86);
    std::printf("the bridge, from a client on the loopback, against the simulated radio:\n");
    std::printf("  frequency query, %d times: min %.3f ms, median %.3f ms, 99%% %.3f ms, max %.3f ms\n", queries,
                1e3 * percentile(query_s, 0.0), 1e3 * percentile(query_s, 0.5), 1e3 * percentile(query_s, 0.99),
                1e3 * percentile(query_s, 1.0));
    std::printf("    against %.3f s of prescribed waits for a direct query of the radio (ratio %.6f at the median)\n", direct_s,
                percentile(query_s, 0.5) / direct_s);
    std::printf("    target: under 5 ms  %s\n", bench::verdict(1e3 * percentile(query_s, 1.0), 5));
    const double prescribed_s = control_transaction_s(86) + control_transaction_s(5) + control_transaction_s(5) + control_transaction_s(86);
    std::printf("  set frequency, %d times: min %.3f s, max %.3f s against %.3f s prescribed (ratio %.4f to %.4f)\n", sets,
                percentile(set_s, 0.0), percentile(set_s, 1.0), prescribed_s, percentile(set_s, 0.0) / prescribed_s,
                percentile(set_s, 1.0) / prescribed_s);
    std::printf("    target <= 1.005 at the median  %s\n", bench::verdict(percentile(set_s, 0.5) / prescribed_s, 1.005));
    return replies_right ? 0 : 1;
}
