// How long tamber takes to load ten memories, against the waits its CAT
// transaction prescribes.
//
// A datafile with ten records, loaded by the loader's own code in this
// process on the real clock with the simulated radio on COM1, and by the
// real tamber program from start to exit against ft767sim on a
// pseudo-terminal; both with the prescribed timing and with KOVA_CAT=prompt.
// A load is CAT on, VFO A, four commands per record, memory operation, CAT
// off; the loader's transaction prescribes bench::loader_transaction_s.
// Each run is made `repeats` times; the best is reported with the median.
//
//   kova_bench_loader [repeats, default 3]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support.h"
#include "loader/tamber150.h"
#include "pc/machine.h"
#include "pc/serial/serial_sim_line.h"
#include "sim/ft767.h"

namespace {

using WallClock = std::chrono::steady_clock;
using bench::loader_transaction_s;
using bench::seconds_since;

double prescribed_load_s(int records)
{
    const double record = loader_transaction_s(8) + loader_transaction_s(5) + loader_transaction_s(8) + loader_transaction_s(86);
    return loader_transaction_s(86) + loader_transaction_s(5) + records * record + loader_transaction_s(5) + loader_transaction_s(86);
}

void write_datafile(const std::filesystem::path& path)
{
    std::ofstream file(path, std::ios::binary);
    for (int line = 1; line <= 9; ++line) file << "Benchmark datafile, header line " << line << "\r\n";
    for (int m = 0; m < 10; ++m) file << "146" << m << "2000 00 F 146." << m << "20   2m FM channel " << m << "\r\n";
}

// The loader's code in this process; returns its wall seconds.
double in_process_s(bool prompt)
{
    pc::MachineSetup setup;
    setup.clock = std::make_unique<pc::RealClock>();
    setup.sound = pc::SoundMode::off;
    setup.arguments = {"ben"};
    setup.serial[0] = std::make_unique<pc::SimulatedLine>(std::make_unique<sim::Ft767>());
    setup.standard_output = [](std::string_view) {};
    setup.prompt_reply_waits = prompt;
    pc::Machine machine(std::move(setup));
    const auto started = WallClock::now();
    int status = -1;
    try {
        TAMBER();
    } catch (const pc::Halt& halt) {
        status = halt.exit_code;
    }
    const double wall_s = seconds_since(started);
    machine.exit_procedures.run_all();
    if (status != ALLLOADED) std::printf("  (the in-process load ended with status %d)\n", status);
    return wall_s;
}

struct ProgramRun {
    double wall_s = -1;  // negative: it could not be run
    long peak_kb = 0;
};

// The real program against the radio on `radio`.
ProgramRun real_program(const std::filesystem::path& directory, const std::string& radio, bool prompt)
{
    ::setenv("KOVA_COM1", radio.c_str(), 1);
    ::setenv("KOVA_COM2", "none", 1);
    ::setenv("KOVA_SOUND", "off", 1);
    ::setenv("KOVA_CAT", prompt ? "prompt" : "prescribed", 1);
    int tamber_out = -1;
    const auto started = WallClock::now();
    const pid_t tamber = bench::spawn({TAMBER_PATH, "ben"}, tamber_out, directory.c_str());
    ProgramRun run;
    if (tamber < 0) return run;
    char sink[4096];
    while (::read(tamber_out, sink, sizeof sink) > 0) {
    }
    int status = 0;
    rusage usage{};
    ::wait4(tamber, &status, 0, &usage);
    run.wall_s = seconds_since(started);
    run.peak_kb = usage.ru_maxrss;
    ::close(tamber_out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != ALLLOADED) std::printf("  (tamber ended with status %d)\n", status);
    return run;
}

void report(const char* name, const std::vector<double>& walls, double prescribed_s)
{
    const bench::Spread wall = bench::spread(walls);
    std::printf("  %-52s %7.3f s against %7.3f s prescribed: %.4f (median %.4f)\n", name, wall.best, prescribed_s,
                wall.best / prescribed_s, wall.median / prescribed_s);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = bench::begin(argc, argv);
    char pattern[] = "/tmp/tamber-bench-XXXXXX";
    const std::filesystem::path directory = ::mkdtemp(pattern);
    const std::filesystem::path home = std::filesystem::current_path();
    write_datafile(directory / "Y767BEN.MEM");
    const double prescribed_s = prescribed_load_s(10);
    const bench::PeerProgram radio({FT767SIM_PATH});

    std::printf("tamber loading ten memories, against the simulated radio (best of %d):\n", repeats);
    long peak_kb = 0;
    for (const bool prompt : {false, true}) {
        std::vector<double> in_process, real;
        std::filesystem::current_path(directory);
        for (int i = 0; i < repeats; ++i) in_process.push_back(in_process_s(prompt));
        std::filesystem::current_path(home);
        for (int i = 0; !radio.path().empty() && i < repeats; ++i) {
            const ProgramRun run = real_program(directory, radio.path(), prompt);
            if (run.wall_s >= 0) real.push_back(run.wall_s);
            peak_kb = std::max(peak_kb, run.peak_kb);
        }
        std::printf(" KOVA_CAT=%s\n", prompt ? "prompt" : "prescribed");
        report("the loader's code, in process", in_process, prescribed_s);
        if (real.empty())
            std::printf("  the tamber program could not be run on ft767sim\n");
        else
            report("the tamber program on ft767sim's pty", real, prescribed_s);
    }
    std::printf("  peak resident set of tamber  %.1f MB\n", static_cast<double>(peak_kb) / 1024);
    std::filesystem::remove_all(directory);
    return 0;
}
