// How long tamber takes to load ten memories, against the waits its CAT
// transaction prescribes.
//
// Two runs of a datafile with ten records: the loader's own code in this
// process on the real clock, with the simulated radio on COM1; and the real
// tamber program from start to exit against ft767sim on a pseudo-terminal.
// The prescribed waits of one of the loader's transactions with an n-byte
// reply are 5 x 20 ms for the command, 225 ms for the echo, 5 x 20 ms for
// the acknowledge and 15 ms per reply byte (no pause before the
// acknowledge); a load is CAT on, VFO A, four commands per record, memory
// operation, CAT off.
//
//   kova_bench_loader
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "loader/tamber150.h"
#include "pc/machine.h"
#include "pc/serial_sim_line.h"
#include "sim/ft767.h"

extern char** environ;

namespace {

using WallClock = std::chrono::steady_clock;

double transaction_s(int reply_bytes)
{
    return 0.100 + 0.225 + 0.100 + 0.015 * reply_bytes;
}

double prescribed_load_s(int records)
{
    const double record = transaction_s(8) + transaction_s(5) + transaction_s(8) + transaction_s(86);
    return transaction_s(86) + transaction_s(5) + records * record + transaction_s(5) + transaction_s(86);
}

void write_datafile(const std::filesystem::path& path)
{
    std::ofstream file(path, std::ios::binary);
    for (int line = 1; line <= 9; ++line) file << "Benchmark datafile, header line " << line << "\r\n";
    for (int m = 0; m < 10; ++m) file << "146" << m << "2000 00 F 146." << m << "20   2m FM channel " << m << "\r\n";
}

double seconds_since(WallClock::time_point start)
{
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

// The loader's code in this process; returns its wall seconds.
double in_process_s()
{
    pc::MachineSetup setup;
    setup.clock = std::make_unique<pc::RealClock>();
    setup.sound = pc::SoundMode::off;
    setup.arguments = {"ben"};
    setup.serial[0] = std::make_unique<pc::SimulatedLine>(std::make_unique<sim::Ft767>());
    setup.standard_output = [](std::string_view) {};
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

// Starts a program with its stdout on a pipe; returns its pid.
pid_t spawn(const std::vector<std::string>& command, int& stdout_fd, const char* directory = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    stdout_fd = fds[0];
    return pid;
}

// The real program against ft767sim; returns its wall seconds, or a
// negative value when it could not be run.
double real_program_s(const std::filesystem::path& directory)
{
    int sim_out = -1;
    const pid_t sim = spawn({FT767SIM_PATH}, sim_out);
    if (sim < 0) return -1;
    std::string pty;
    char c = 0;
    while (::read(sim_out, &c, 1) == 1 && c != '\n') pty += c;
    ::setenv("KOVA_COM1", pty.c_str(), 1);
    ::setenv("KOVA_COM2", "none", 1);
    ::setenv("KOVA_SOUND", "off", 1);

    int tamber_out = -1;
    const auto started = WallClock::now();
    const pid_t tamber = spawn({TAMBER_PATH, "ben"}, tamber_out, directory.c_str());
    char sink[4096];
    while (tamber >= 0 && ::read(tamber_out, sink, sizeof sink) > 0) {
    }
    int status = 0;
    if (tamber >= 0) ::waitpid(tamber, &status, 0);
    const double wall_s = seconds_since(started);
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    ::close(sim_out);
    ::close(tamber_out);
    if (tamber < 0) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != ALLLOADED) std::printf("  (tamber ended with status %d)\n", status);
    return wall_s;
}

void report(const char* name, double wall_s, double prescribed_s)
{
    std::printf("  %-40s %7.3f s against %7.3f s prescribed (ratio %.4f)\n", name, wall_s, prescribed_s, wall_s / prescribed_s);
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/tamber-bench-XXXXXX";
    const std::filesystem::path directory = ::mkdtemp(pattern);
    const std::filesystem::path home = std::filesystem::current_path();
    write_datafile(directory / "Y767BEN.MEM");
    const double prescribed_s = prescribed_load_s(10);

    std::printf("tamber loading ten memories, against the simulated radio:\n");
    std::filesystem::current_path(directory);
    report("the loader's code, in process", in_process_s(), prescribed_s);
    std::filesystem::current_path(home);
    if (const double s = real_program_s(directory); s >= 0)
        report("the tamber program on ft767sim's pty", s, prescribed_s);
    else
        std::printf("  the tamber program could not be started\n");
    std::filesystem::remove_all(directory);
    return 0;
}
