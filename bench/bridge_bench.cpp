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
// takes about 3.5 s of prescribed waits).  A memory channel's read and the
// split's transmit frequency come from the record too.  A set-frequency
// request is set against the prescribed waits of the same operation from
// the keyboard: CAT on (86), select VFO A (5), set frequency (5), CAT off
// (86), each transaction bench::control_transaction_s.  Last, a Doppler
// tracker's updates: ten frequencies from one client in a second, the
// first carried out at once and the tenth after it, the eight between
// giving way; their time is set against two set-frequency operations.
//
//   kova_bench_bridge [QUERIES [SETS]]     (defaults 2000 and 5)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/radio_link.h"
#include "bench/rig_client.h"
#include "bench/support.h"
#include "modules/kovacomm.h"
#include "modules/kovamenu.h"
#include "modules/kovarig.h"
#include "pc/machine.h"
#include "pc/serial/serial_sim_line.h"
#include "pc/terminal/terminal_headless.h"
#include "sim/ft767.h"

namespace {

using WallClock = std::chrono::steady_clock;
using bench::control_transaction_s;

struct Finished {};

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
    auto radio_owned = std::make_unique<sim::Ft767>();
    const sim::Ft767& radio = *radio_owned;
    setup.serial[0] = std::make_unique<pc::SimulatedLine>(std::move(radio_owned));
    auto opening = pc::NetListener::open("127.0.0.1", 0);
    if (!opening.listener) {
        std::fprintf(stderr, "kova_bench_bridge: %s\n", opening.error.c_str());
        return 1;
    }
    // The bridge's own answers: the radio is not read again on its own.
    opening.listener->set_refresh_s(0);
    setup.net_listener = std::move(opening.listener);
    pc::Machine machine(std::move(setup));
    const int port = machine.net->port();

    bench::start_radio_link();
    RIGSTART();
    RIGSTARTED();

    std::atomic<bool> done = false;
    machine.on_input_wait = [&done] {
        if (done) throw Finished{};
    };
    std::vector<double> query_s, channel_s, split_s, set_s;
    double doppler_s = 0;
    constexpr int doppler_updates = 10;
    constexpr long doppler_first_hz = 145'800'000, doppler_step_hz = 1'000;
    bool replies_right = true;
    std::thread client_thread([&] {
        bench::RigClient client(port);
        std::string reply;
        for (int i = 0; i < queries; ++i) {
            query_s.push_back(client.ask_s("f\n", 1, reply));
            replies_right = replies_right && (reply == "14250000\n" || reply == "7074000\n");
        }
        for (int i = 0; i < queries; ++i) {
            channel_s.push_back(client.ask_s("h 3\n", 5, reply));
            replies_right = replies_right && reply.rfind("3\n", 0) == 0;
            split_s.push_back(client.ask_s("i\n", 1, reply));
            replies_right = replies_right && reply == "7050000\n";
        }
        for (int i = 0; i < sets; ++i) {
            set_s.push_back(client.ask_s(i % 2 == 0 ? "F 7074000\n" : "F 14250000\n", 1, reply));
            replies_right = replies_right && reply == "RPRT 0\n";
        }
        const auto started = WallClock::now();
        for (int i = 0; i < doppler_updates; ++i) {
            client.send("F " + std::to_string(doppler_first_hz + doppler_step_hz * i) + "\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / doppler_updates));
        }
        std::string all_done;
        for (int i = 0; i < doppler_updates; ++i) all_done += "RPRT 0\n";
        replies_right = replies_right && client.receive(doppler_updates) == all_done;
        doppler_s = std::chrono::duration<double>(WallClock::now() - started).count();
        done = true;
    });
    try {
        for (;;) MAINMENU();
    } catch (const Finished&) {
    }
    client_thread.join();
    RIGSTOP();
    COMMEXITPROC();

    const long doppler_last_hz = doppler_first_hz + doppler_step_hz * (doppler_updates - 1);
    const bool doppler_right = radio.state().vfo_a.freq_10hz * 10L == doppler_last_hz;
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
    for (const auto& [what, times] : {std::pair{"memory channel read (h)", &channel_s}, std::pair{"split frequency read (i)", &split_s}}) {
        std::printf("  %s, %d times: median %.3f ms, 99%% %.3f ms, max %.3f ms\n", what, queries, 1e3 * percentile(*times, 0.5),
                    1e3 * percentile(*times, 0.99), 1e3 * percentile(*times, 1.0));
        std::printf("    target: under 5 ms  %s\n", bench::verdict(1e3 * percentile(*times, 1.0), 5));
    }
    std::printf("  %d frequencies in a second from one client: all answered in %.3f s against %.3f s prescribed for two "
                "(ratio %.4f); the radio ends on %s\n",
                doppler_updates, doppler_s, 2 * prescribed_s, doppler_s / (2 * prescribed_s),
                doppler_right ? "the last" : "ANOTHER ONE");
    std::printf("    target <= 1.005  %s\n", bench::verdict(doppler_s / (2 * prescribed_s), 1.005));
    return replies_right && doppler_right ? 0 : 1;
}
