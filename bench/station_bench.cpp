// What a station program sees of the real kova through the rig-control
// bridge, with prompt CAT timing (KOVA_CAT=prompt), the radio (ft767sim
// --panel) on a pseudo-terminal, kova in an 80x25 pseudo-terminal of its own
// whose output is read all the while:
//   connect      WSJT-X's start-up as it sends it through the library (its
//                state questions, a frequency 55 Hz up read back, the
//                frequency again), from the first line to the last reply
//   band change  a frequency on another band as WSJT-X sends it, to its
//                RPRT 0
//   polling      WSJT-X's poll (v s f m t) once a second for a minute, the
//                operator doing nothing: each poll's time, and apart those
//                that came while the radio was being read again; the share
//                of the time the radio's front panel is under CAT, probed
//                every 20 ms ("dial 0" is refused while CAT is on); kova's
//                share of one core
//   panel        a turn of the radio's own dial while the client polls, to
//                the first poll that reads the new frequency, against the
//                refresh period and 1.5 s
//
//   kova_bench_station [repeats, default 3]      KOVA=path measures another kova
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/rig_client.h"
#include "bench/support.h"
#include "pc/host/net_listener.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::seconds_since;

constexpr double poll_window_s = 60.0;
constexpr double panel_probe_s = 0.020;
constexpr double connect_target_s = 3.5, band_change_target_s = 1.5, poll_target_s = 0.001;
constexpr double panel_margin_s = 1.5;
const double refresh_s = pc::NetListener::default_refresh_s;

int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// kova on a pseudo-terminal, everything it writes read on a thread of its own.
class Kova {
public:
    Kova(const std::string& radio, int port, const char* refresh)
    {
        winsize size{25, 80, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("KOVA_COM1", radio.c_str(), 1);
            ::setenv("KOVA_COM2", "none", 1);
            ::setenv("KOVA_SOUND", "off", 1);
            ::setenv("KOVA_CAT", "prompt", 1);
            ::setenv("KOVA_RIGCTLD", std::to_string(port).c_str(), 1);
            if (refresh) ::setenv("KOVA_RIGCTLD_REFRESH", refresh, 1);
            // Another build of kova can be measured the same way (KOVA=path).
            const char* program = std::getenv("KOVA");
            ::execl(program ? program : KOVA_PATH, "kova", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        reader_ = std::thread([this] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) {
                const std::lock_guard lock(mutex_);
                output_.append(buffer, static_cast<std::size_t>(n));
            }
        });
    }
    ~Kova()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::close(master_);
        reader_.join();
    }
    Kova(const Kova&) = delete;
    Kova& operator=(const Kova&) = delete;

    pid_t pid() const { return pid_; }
    bool wait_for(const std::string& text, double limit_s = 60)
    {
        const auto start = Clock::now();
        while (seconds_since(start) < limit_s) {
            {
                const std::lock_guard lock(mutex_);
                if (output_.find(text) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::mutex mutex_;
    std::string output_;
    std::thread reader_;
};

// WSJT-X's start-up through the library, and the lines each reply has.
struct Line {
    const char* text;
    int lines;  // 0: up to "done"
};
constexpr Line wsjtx_connect[] = {
    {"\\chk_vfo\n", 1}, {"\\dump_state\n", 0}, {"v\n", 1}, {"f\n", 1}, {"f\n", 1}, {"s\n", 2}, {"m\n", 2},
    {"F 14250055.000000\n", 1}, {"f\n", 1}, {"F 14250000.000000\n", 1},
};
constexpr Line wsjtx_poll[] = {{"v\n", 1}, {"s\n", 2}, {"f\n", 1}, {"m\n", 2}, {"t\n", 1}};

double connect_s(int port, bool& right)
{
    bench::RigClient client(port);
    const auto started = Clock::now();
    std::string reply;
    for (const Line& line : wsjtx_connect) {
        client.send(line.text);
        reply = line.lines ? client.receive(line.lines) : client.receive_until("done");
    }
    const double s = seconds_since(started);
    right = right && reply == "RPRT 0\n";
    return s;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

struct Poll {
    double start_s, end_s;
    std::string frequency;  // the reply to f
};

// The frequency in a panel's answer ("panel: VFO A 7.07500 MHz USB") as f
// gives it, in Hz with its line end.
std::string answered_frequency(const std::string& answer)
{
    const std::size_t mhz = answer.find(" MHz");
    const std::size_t start = answer.rfind(' ', mhz - 1) + 1;
    const std::string text = answer.substr(start, mhz - start);
    const std::size_t point = text.find('.');
    return std::to_string(std::stol(text.substr(0, point)) * 1'000'000 + std::stol(text.substr(point + 1)) * 10) + "\n";
}

// WSJT-X's poll once a second from a client of its own for `window_s`,
// while `meanwhile(started)` runs on this thread; the polls.
template <typename Meanwhile>
std::vector<Poll> polled(int port, double window_s, Meanwhile meanwhile)
{
    std::atomic<bool> polling = true;
    std::vector<Poll> polls;
    const auto started = Clock::now();
    std::thread poller([&] {
        bench::RigClient client(port);
        while (polling) {
            const double at_s = seconds_since(started);
            for (const Line& line : wsjtx_poll) {
                const double start_s = seconds_since(started);
                client.send(line.text);
                const std::string reply = client.receive(line.lines);
                polls.push_back({start_s, seconds_since(started), line.text[0] == 'f' ? reply : ""});
            }
            std::this_thread::sleep_until(started + std::chrono::duration<double>(at_s + 1.0));
        }
    });
    meanwhile(started);
    while (seconds_since(started) < window_s) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    polling = false;
    poller.join();
    return polls;
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = bench::begin(argc, argv);
    bench::PeerProgram radio({FT767SIM_PATH, "--panel"}, true);
    if (radio.path().empty()) {
        std::fprintf(stderr, "kova_bench_station: ft767sim did not start\n");
        return 1;
    }
    const int port = free_port();
    auto kova = std::make_unique<Kova>(radio.path(), port, nullptr);
    if (!kova->wait_for("Choice")) {
        std::fprintf(stderr, "kova_bench_station: kova did not reach its main menu\n");
        return 1;
    }
    std::printf("the bridge to the real kova, KOVA_CAT=prompt, ft767sim on a pseudo-terminal, refresh every %.0f s:\n", refresh_s);

    bool right = true;
    std::vector<double> connects, band_changes;
    for (int i = 0; i < repeats; ++i) {
        connects.push_back(connect_s(port, right));
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the record no longer fresh
    }
    {
        bench::RigClient client(port);
        std::string reply;
        for (int i = 0; i < repeats; ++i) {
            band_changes.push_back(client.ask_s(i % 2 ? "F 14074000.000000\n" : "F 7074000.000000\n", 1, reply));
            right = right && reply == "RPRT 0\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        }
    }
    const bench::Spread connect = bench::spread(connects), band = bench::spread(band_changes);
    std::printf("  WSJT-X's connect, to the last reply: %.3f s, median %.3f s\n",
                connect.best, connect.median);
    std::printf("    target <= %.1f s  %s\n", connect_target_s, bench::verdict(connect.best, connect_target_s));
    std::printf("  a band change, F to RPRT 0: %.3f s, median %.3f s\n", band.best, band.median);
    std::printf("    target <= %.1f s  %s\n", band_change_target_s, bench::verdict(band.best, band_change_target_s));

    // A minute of polling, the panel probed meanwhile and turned now and then.
    struct Probe {
        double at_s;
        bool refused;
    };
    std::vector<Probe> probes;
    struct Turn {
        double at_s;
        std::string frequency;
    };
    std::vector<Turn> turns;
    const bench::ProcessUse use_before = bench::process_use(kova->pid());
    const std::vector<Poll> polls = polled(port, poll_window_s, [&](Clock::time_point started) {
        for (double next_turn_s = 7.3; seconds_since(started) < poll_window_s;) {
            const double at_s = seconds_since(started);
            if (at_s >= next_turn_s) {
                if (const std::string answer = radio.answer("dial +100"); answer.find("refused") == std::string::npos) {
                    turns.push_back({seconds_since(started), answered_frequency(answer)});
                    next_turn_s += 11.1;
                }
            }
            probes.push_back({at_s, radio.answer("dial 0").find("refused") != std::string::npos});
            std::this_thread::sleep_until(started + std::chrono::duration<double>(at_s + panel_probe_s));
        }
    });
    const double window_s = poll_window_s;
    const bench::ProcessUse use_after = bench::process_use(kova->pid());

    // The same polling without the refreshes, for kova's processor alone.
    kova = std::make_unique<Kova>(radio.path(), port, "off");
    double quiet_cpu_share = -1;
    if (kova->wait_for("Choice")) {
        const bench::ProcessUse quiet_before = bench::process_use(kova->pid());
        polled(port, poll_window_s / 2, [](Clock::time_point) {});
        quiet_cpu_share = (bench::process_use(kova->pid()).cpu_s - quiet_before.cpu_s) / (poll_window_s / 2);
    }
    const long refused = std::count_if(probes.begin(), probes.end(), [](const Probe& p) { return p.refused; });
    const auto under_cat = [&probes](double at_s) {
        for (std::size_t i = 0; i + 1 < probes.size(); ++i)
            if (probes[i].at_s <= at_s && at_s < probes[i + 1].at_s) return probes[i].refused || probes[i + 1].refused;
        return false;
    };
    std::vector<double> all_poll_s, refresh_poll_s, seen_s;
    for (const Poll& p : polls) {
        all_poll_s.push_back(p.end_s - p.start_s);
        if (under_cat(p.start_s)) refresh_poll_s.push_back(p.end_s - p.start_s);
    }
    for (const Turn& turn : turns) {
        const auto seen = std::find_if(polls.begin(), polls.end(), [&turn](const Poll& p) { return p.start_s > turn.at_s && p.frequency == turn.frequency; });
        if (seen != polls.end()) seen_s.push_back(seen->end_s - turn.at_s);
    }
    std::printf("  polling like WSJT-X for %.0f s: %zu polls, median %.3f ms, at most %.3f ms; while the radio was read again %zu, at most %.3f ms\n",
                window_s, all_poll_s.size(), 1e3 * percentile(all_poll_s, 0.5), 1e3 * percentile(all_poll_s, 1.0),
                refresh_poll_s.size(), 1e3 * percentile(refresh_poll_s, 1.0));
    std::printf("    target under %.0f ms  %s\n", 1e3 * poll_target_s, bench::verdict(percentile(refresh_poll_s, 1.0), poll_target_s));
    std::printf("  the radio's panel under CAT: %.1f %% of the time (%ld of %zu probes)\n", 100.0 * static_cast<double>(refused) / static_cast<double>(probes.size()),
                refused, probes.size());
    std::printf("  kova's processor: %.3f %% of one core; with the refresh off %.3f %%\n",
                100.0 * (use_after.cpu_s - use_before.cpu_s) / window_s, 100.0 * quiet_cpu_share);
    std::printf("  a turn of the radio's dial, to the first poll that reads it: %zu of %zu seen, at most %.2f s, median %.2f s\n", seen_s.size(),
                turns.size(), percentile(seen_s, 1.0), percentile(seen_s, 0.5));
    std::printf("    target <= %.1f s (the refresh period and %.1f s)  %s\n", refresh_s + panel_margin_s, panel_margin_s,
                bench::verdict(seen_s.size() == turns.size() ? percentile(seen_s, 1.0) : 1e9, refresh_s + panel_margin_s));
    if (!right) std::printf("  (some replies were not as expected)\n");
    return right ? 0 : 1;
}
