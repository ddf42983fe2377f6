// How long each radio operation of the control program takes, against the
// waits the CAT protocol prescribes for it, and what a scan costs the
// processor.
//
// The program's own code runs on the real clock against the simulated radio
// in this process, with a headless screen; every key is typed the moment the
// program waits for one, so the wall time of an operation is the time the
// program needs from the operator's first key to the screen's final state.
// The prescribed waits of one transaction with an n-byte reply are 5 x 20 ms
// for the command, 225 ms for the echo, 25 ms, 5 x 20 ms for the acknowledge
// and 15 ms per reply byte; a screen's own pauses count too.
//
//   kova_bench_operations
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

#include "modules/kovacomm.h"
#include "modules/kovainst.h"
#include "modules/kovautil.h"
#include "pc/machine.h"
#include "pc/serial_sim_line.h"
#include "pc/terminal_headless.h"
#include "sim/ft767.h"

namespace {

using WallClock = std::chrono::steady_clock;

struct KeysRanOut {};

double transaction_s(int reply_bytes)
{
    return 0.100 + 0.225 + 0.025 + 0.100 + 0.015 * reply_bytes;
}

double cpu_seconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A PC on the real clock with the simulated radio on COM1, the radio port
// open and the radio initialised as start-up leaves it.
class Station {
public:
    Station()
    {
        pc::MachineSetup setup;
        setup.clock = std::make_unique<pc::RealClock>();
        setup.terminal = std::make_unique<pc::HeadlessTerminal>();
        setup.sound = pc::SoundMode::off;
        setup.serial[0] = std::make_unique<pc::SimulatedLine>(std::make_unique<sim::Ft767>());
        machine_ = std::make_unique<pc::Machine>(std::move(setup));
        machine_->on_input_wait = [this] {
            if (keys_.empty()) throw KeysRanOut{};
            machine_->keyboard.type(keys_.front());
            keys_.pop_front();
        };
        ZEROVARIABLES();
        SETECHO(ECHOPRESET);
        SCREENSEG = 0xB800;
        RADIOPORT = 1;
        RCOMBASE = 0x3F8;
        RCOMVEC = 0x0C;
        RIRQM = 0x10;
        SETUPSERIALPORT(RADIORATE, RADIOPORT, 0x0C, 0x3F8, RIRQM, 'R');
        TITLEPANEL();
        CATACTIVE();
        CATSEND(ACLR, 26);
        CATINACTIVE();
    }
    ~Station() { COMMEXITPROC(); }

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
        return std::chrono::duration<double>(WallClock::now() - started).count();
    }

private:
    std::unique_ptr<pc::Machine> machine_;
    std::deque<pc::KeyPair> keys_;
};

// A memory datafile of ten channels in a directory of its own, made the
// current directory, where the program looks for its datafiles.
class DatafileDirectory {
public:
    DatafileDirectory() : path_(std::filesystem::temp_directory_path() / ("kova-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        std::ofstream file("Y767SKD.MEM", std::ios::binary);
        for (int i = 1; i <= 9; ++i) file << "header line\r\n";
        for (int n = 0; n < 10; ++n) file << (14'652'000 + 2'000 * n) << " 00 F 146." << 520 + 20 * n << "   2m FM channel\r\n";
    }
    ~DatafileDirectory()
    {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    DatafileDirectory(const DatafileDirectory&) = delete;
    DatafileDirectory& operator=(const DatafileDirectory&) = delete;

private:
    std::filesystem::path path_, old_;
};

void report(const char* name, double wall_s, double prescribed_s)
{
    std::printf("  %-34s %7.3f s against %7.3f s prescribed (ratio %.4f)\n", name, wall_s, prescribed_s, wall_s / prescribed_s);
}

}  // namespace

int main()
{
    Station station;
    const double on = transaction_s(86), off = transaction_s(86);
    constexpr pc::KeyPair enter{13, 0x1C}, up{0, 0x48}, right{0, 0x4D}, end{0, 0x4F};

    std::printf("operations from the main menu, against the simulated radio:\n");
    station.type("+");
    report("\"+\" (up 10 Hz)", station.menu_operation_s(), on + transaction_s(5) + off);

    station.type("114.25");
    station.press(enter);
    station.type("U");
    // Set frequency: CAT on, VFO A, frequency; the mode screen's own CAT on,
    // mode, CAT off; then the closing CAT off.
    report("\"1\" 14.25 USB (frequency and mode)", station.menu_operation_s(),
           on + transaction_s(5) + transaction_s(5) + on + transaction_s(8) + off + off);

    station.type("47");
    report("\"4\" memory 7", station.menu_operation_s(),
           on + transaction_s(8) + transaction_s(5) + transaction_s(86) + off);

    station.type("634");
    station.press(enter);
    report("\"6\" tone 34", station.menu_operation_s(), on + transaction_s(26) + off + 1.000);

    station.type("212.34");
    station.press(enter);
    station.press(up);
    station.press(end);
    // The step screen selects VFO A once, then one step up.
    report("\"2\" 12.34 kHz, one step up", station.menu_operation_s(),
           on + transaction_s(5) + off + on + transaction_s(5) + off);

    {
        const DatafileDirectory directory;
        station.type("7L");
        station.press(enter);  // for the return prompt, which beeps for 100 ms first
        double channels_s = 0;
        for (int n = 0; n < 10; ++n) channels_s += transaction_s(8) + transaction_s(5) + transaction_s(8) + transaction_s(86);
        report("\"7\" ten memories from a datafile", station.menu_operation_s(),
               on + transaction_s(5) + channels_s + transaction_s(5) + off + 0.100);
    }

    // A scan of 20 steps: the key that stops it arrives as the 20th step
    // goes out, so the scan ends after that step's pause.
    int steps = 0, position = 0;
    station.machine().com[0]->set_observer([&](bool outgoing, std::uint8_t byte) {
        if (!outgoing) return;
        position = (position + 1) % 5;
        if (position == 0 && byte == 0x04 && ++steps == 20) station.machine().keyboard.type(end);
    });
    station.type("212.34");
    station.press(enter);
    station.press(right);
    const double cpu_before = cpu_seconds();
    const double scan_wall_s = station.menu_operation_s();
    const double scan_cpu_s = cpu_seconds() - cpu_before;
    std::printf("  %-34s %7.3f s wall, %.3f s CPU: %.2f %% of one core\n", "\"2\" scan of 20 steps", scan_wall_s, scan_cpu_s,
                100.0 * scan_cpu_s / scan_wall_s);
    return 0;
}
