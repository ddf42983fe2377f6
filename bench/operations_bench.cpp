// How long each radio operation of the control program takes, against the
// waits the CAT protocol prescribes for it; what a scan costs the processor;
// and how long start-up takes to reach the main menu in test mode.
//
// The program's own code runs in this process on the real clock with a
// headless screen; every key is typed the moment the program waits for one,
// so the wall time of an operation is the time the program needs from the
// operator's first key to the screen's final state.  The radio is
//   in process  the simulated radio behind the in-process line (sim:ft767):
//               every main menu operation, prescribed timing
//   on a pty    ft767sim on a pseudo-terminal, reached through the tty
//               backend like a real radio: "+" and set frequency and mode,
//               with the prescribed timing and with KOVA_CAT=prompt
// The prescribed waits of a transaction are bench::control_transaction_s;
// a screen's own pauses count too.  Test mode (a built-in setting) is set
// here, with its UPDATE.DUM in a directory of its own.
//
//   kova_bench_operations [repeats, default 3]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/radio_link.h"
#include "bench/support.h"
#include "control/kova.h"
#include "modules/kovacomm.h"
#include "modules/kovamenu.h"
#include "modules/kovautil.h"
#include "pc/machine.h"
#include "pc/serial/serial_sim_line.h"
#include "pc/serial/serial_tty.h"
#include "pc/terminal/terminal_headless.h"
#include "sim/ft767.h"

namespace {

using WallClock = std::chrono::steady_clock;
using bench::control_transaction_s;
using bench::seconds_since;

struct KeysRanOut {};

double cpu_seconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

pc::MachineSetup headless_setup(bool prompt)
{
    pc::MachineSetup setup;
    setup.clock = std::make_unique<pc::RealClock>();
    setup.terminal = std::make_unique<pc::HeadlessTerminal>();
    setup.sound = pc::SoundMode::off;
    setup.prompt_reply_waits = prompt;
    return setup;
}

// A PC on the real clock with the radio on COM1, the radio port open and
// the radio initialised as start-up leaves it.
class Station {
public:
    Station(std::unique_ptr<pc::SerialBackend> radio, bool prompt)
    {
        pc::MachineSetup setup = headless_setup(prompt);
        setup.serial[0] = std::move(radio);
        machine_ = std::make_unique<pc::Machine>(std::move(setup));
        machine_->on_input_wait = [this] {
            if (keys_.empty()) throw KeysRanOut{};
            machine_->keyboard.type(keys_.front());
            keys_.pop_front();
        };
        bench::start_radio_link();
    }
    ~Station() { COMMEXITPROC(); }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    pc::Machine& machine() { return *machine_; }

    void type(const std::string& text)
    {
        for (const char c : text) keys_.push_back({static_cast<std::uint8_t>(c), 0});
    }
    void press(pc::KeyPair key) { keys_.push_back(key); }

    // Wall seconds of one main menu call for the keys typed: from the first
    // key the menu takes to the end of the operation.
    double menu_operation_s()
    {
        const auto started = WallClock::now();
        MAINMENU();
        return seconds_since(started);
    }

private:
    std::unique_ptr<pc::Machine> machine_;
    std::deque<pc::KeyPair> keys_;
};

constexpr pc::KeyPair enter{13, 0x1C}, up{0, 0x48}, right{0, 0x4D}, end_key{0, 0x4F};

struct Operation {
    const char* name;
    void (*keys)(Station&);
    double prescribed_s;
};

const double on = control_transaction_s(86), off = control_transaction_s(86);

double channels_s()
{
    double s = 0;
    for (int n = 0; n < 10; ++n) s += control_transaction_s(8) + control_transaction_s(5) + control_transaction_s(8) + control_transaction_s(86);
    return s;
}

const Operation up_10hz = {"\"+\" (up 10 Hz)", [](Station& s) { s.type("+"); }, on + control_transaction_s(5) + off};
// Set frequency: CAT on, VFO A, frequency; the mode screen's own CAT on,
// mode, CAT off; then the closing CAT off.
const Operation frequency_and_mode = {"\"1\" 14.25 USB (frequency and mode)",
                                      [](Station& s) {
                                          s.type("114.25");
                                          s.press(enter);
                                          s.type("U");
                                      },
                                      on + control_transaction_s(5) + control_transaction_s(5) + on + control_transaction_s(8) + off + off};

const Operation menu_operations[] = {
    up_10hz,
    frequency_and_mode,
    {"\"4\" memory 7", [](Station& s) { s.type("47"); }, on + control_transaction_s(8) + control_transaction_s(5) + control_transaction_s(86) + off},
    {"\"6\" tone 34",
     [](Station& s) {
         s.type("634");
         s.press(enter);
     },
     on + control_transaction_s(26) + off + 1.000},
    // The step screen selects VFO A once, then one step up.
    {"\"2\" 12.34 kHz, one step up",
     [](Station& s) {
         s.type("212.34");
         s.press(enter);
         s.press(up);
         s.press(end_key);
     },
     on + control_transaction_s(5) + off + on + control_transaction_s(5) + off},
    // The return prompt beeps for 100 ms first.
    {"\"7\" ten memories from a datafile",
     [](Station& s) {
         s.type("7L");
         s.press(enter);
     },
     on + control_transaction_s(5) + channels_s() + control_transaction_s(5) + off + 0.100},
};

// The working directory of the run: a memory datafile of ten channels and a
// recorded status block for test mode, where the program looks for them.
class BenchDirectory {
public:
    BenchDirectory() : path_(std::filesystem::temp_directory_path() / ("kova-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        std::ofstream file("Y767SKD.MEM", std::ios::binary);
        for (int i = 1; i <= 9; ++i) file << "header line\r\n";
        for (int n = 0; n < 10; ++n) file << (14'652'000 + 2'000 * n) << " 00 F 146." << 520 + 20 * n << "   2m FM channel\r\n";
        // The radio's status block as it sends it, record position 86 first.
        const sim::StatusBlock record = sim::Ft767().status_block();
        std::ofstream("UPDATE.DUM", std::ios::binary) << std::string(record.rbegin(), record.rend()) << "\r\n";
    }
    ~BenchDirectory()
    {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;

private:
    std::filesystem::path path_, old_;
};

// Wall seconds from the program's start to the main menu's first wait for
// a key, in test mode.
double test_mode_start_up_s()
{
    pc::Machine machine(headless_setup(false));
    WallClock::time_point menu_reached;
    machine.on_input_wait = [&menu_reached] {
        menu_reached = WallClock::now();
        throw KeysRanOut{};
    };
    TEST = true;
    const auto started = WallClock::now();
    try {
        KOVA();
    } catch (const KeysRanOut&) {
    }
    TEST = false;
    machine.exit_procedures.run_all();
    return std::chrono::duration<double>(menu_reached - started).count();
}

struct Measured {
    bench::Spread wall_s;
    bench::Spread ratio;
};

Measured measure(Station& station, const Operation& operation, int repeats)
{
    std::vector<double> walls, ratios;
    for (int i = 0; i < repeats; ++i) {
        operation.keys(station);
        walls.push_back(station.menu_operation_s());
        ratios.push_back(walls.back() / operation.prescribed_s);
    }
    return {bench::spread(walls), bench::spread(ratios)};
}

void report_ratio(const Operation& operation, const Measured& m, double limit)
{
    std::printf("  %-36s %7.3f s / %6.3f s prescribed: %.4f (median %.4f)  target <= %.3f  %s\n", operation.name, m.wall_s.best,
                operation.prescribed_s, m.ratio.best, m.ratio.median, limit, bench::verdict(m.ratio.best, limit));
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = bench::begin(argc, argv);
    const BenchDirectory directory;

    std::printf("start-up to the main menu in test mode, in process (best of %d):\n", repeats);
    std::vector<double> starts;
    for (int i = 0; i < repeats; ++i) starts.push_back(test_mode_start_up_s());
    const bench::Spread start = bench::spread(starts);
    std::printf("  %.2f ms (median %.2f ms)\n", 1000 * start.best, 1000 * start.median);

    std::printf("operations from the main menu, in process against the simulated radio (best of %d):\n", repeats);
    {
        Station station(std::make_unique<pc::SimulatedLine>(std::make_unique<sim::Ft767>()), false);
        for (const Operation& operation : menu_operations) report_ratio(operation, measure(station, operation, repeats), 1.005);

        // A scan of 20 steps: the key that stops it arrives as the 20th step
        // goes out, so the scan ends after that step's pause.
        int steps = 0, position = 0;
        station.machine().com[0]->set_observer([&](bool outgoing, std::uint8_t byte) {
            if (!outgoing) return;
            position = (position + 1) % 5;
            if (position == 0 && byte == 0x04 && ++steps == 20) station.machine().keyboard.type(end_key);
        });
        station.type("212.34");
        station.press(enter);
        station.press(right);
        const double cpu_before = cpu_seconds();
        const double scan_wall_s = station.menu_operation_s();
        const double scan_cpu_s = cpu_seconds() - cpu_before;
        std::printf("  %-36s %7.3f s wall, %.3f s CPU: %.2f %% of one core\n", "\"2\" scan of 20 steps", scan_wall_s, scan_cpu_s,
                    100.0 * scan_cpu_s / scan_wall_s);
    }

    const bench::PeerProgram radio({FT767SIM_PATH});
    if (radio.path().empty()) {
        std::printf("ft767sim could not be started\n");
        return 1;
    }
    std::printf("the same operations against ft767sim on a pseudo-terminal (best of %d):\n", repeats);
    for (const bool prompt : {false, true}) {
        std::printf(" KOVA_CAT=%s\n", prompt ? "prompt" : "prescribed");
        Station station(std::make_unique<pc::SerialTty>(radio.path(), "COM1", "KOVA_COM1"), prompt);
        const Measured plus = measure(station, up_10hz, repeats);
        const Measured set = measure(station, frequency_and_mode, repeats);
        if (!prompt) {
            report_ratio(up_10hz, plus, 1.005);
            report_ratio(frequency_and_mode, set, 1.005);
            continue;
        }
        std::printf("  %-36s %7.3f s (median %.3f s)  target <= 1.300 s  %s\n", up_10hz.name, plus.wall_s.best, plus.wall_s.median,
                    bench::verdict(plus.wall_s.best, 1.3));
        report_ratio(frequency_and_mode, set, 0.4);
    }
    return 0;
}
