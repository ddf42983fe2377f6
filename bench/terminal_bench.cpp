// What kova spends on the terminal and the processor while it waits, and how
// long a radio operation takes against the waits the CAT protocol prescribes.
//
// Runs the real build/kova in an 80x25 pseudo-terminal against the simulated
// radio and reads everything it writes:
//   idle      CPU share of one core and bytes per second at the main menu,
//             where only the clock changes
//   redraw    bytes of one full redraw (after a size change), for comparison
//   operation the "+" key (CAT on, up 10 Hz, CAT off) from the key to the
//             CAT-off indicator on screen, against the sum of the prescribed waits
//   terminal  CPU share and bytes per second idle in the TNC terminal (the
//             simulated TNC on COM2), and CPU share while it shows the TNC's
//             answer to F1 arriving at 1200 baud
//
//   kova_bench_terminal [seconds of idle measurement, default 10]
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Kova {
    pid_t pid = -1;
    int master = -1;
    std::string output;  // everything read so far

    // Reads what arrives for `seconds`; returns the byte count.
    std::size_t read_for(double seconds)
    {
        const auto start = Clock::now();
        std::size_t count = 0;
        while (seconds_since(start) < seconds) {
            pollfd p{master, POLLIN, 0};
            const double left = seconds - seconds_since(start);
            if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<std::size_t>(n));
            count += static_cast<std::size_t>(n);
        }
        return count;
    }

    // Reads until `text` has appeared after position `from`; false after 30 s.
    bool read_until(const std::string& text, std::size_t from)
    {
        const auto start = Clock::now();
        while (output.find(text, from) == std::string::npos) {
            if (seconds_since(start) > 30) return false;
            read_for(0.01);
        }
        return true;
    }

    // User and system CPU seconds of the process so far.
    double cpu_seconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i) fields >> skip;
        long utime = 0, stime = 0;
        fields >> utime >> stime;
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
};

Kova start_kova()
{
    Kova k;
    winsize size{25, 80, 0, 0};
    k.pid = ::forkpty(&k.master, nullptr, nullptr, &size);
    if (k.pid == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("KOVA_COM1", "sim:ft767", 1);
        ::setenv("KOVA_COM2", "sim:tnc", 1);
        ::setenv("KOVA_SOUND", "off", 1);
        ::execl(KOVA_PATH, "kova", "/1", "/est", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return k;
}

}  // namespace

int main(int argc, char** argv)
{
    const double idle_seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    Kova kova = start_kova();
    if (kova.pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (!kova.read_until("14.25000", 0) || !kova.read_until("Inactive", 0)) {
        std::fprintf(stderr, "kova did not reach the main menu\n");
        return 1;
    }
    const std::size_t first_screen = kova.output.size();
    kova.read_for(1.0);  // settle

    const double cpu_before = kova.cpu_seconds();
    const std::size_t idle_bytes = kova.read_for(idle_seconds);
    const double cpu_idle = kova.cpu_seconds() - cpu_before;

    winsize wider{25, 81, 0, 0}, normal{25, 80, 0, 0};
    ::ioctl(kova.master, TIOCSWINSZ, &wider);
    ::kill(kova.pid, SIGWINCH);
    kova.read_for(0.5);
    ::ioctl(kova.master, TIOCSWINSZ, &normal);
    ::kill(kova.pid, SIGWINCH);
    const std::size_t redraw_bytes = kova.read_for(1.0);

    const std::size_t before_key = kova.output.size();
    const auto pressed = Clock::now();
    ::write(kova.master, "+", 1);
    // Only changed cells are sent, so the end shows as the CAT-off indicator
    // coming back (the new frequency's last digit follows in the same refresh).
    const bool stepped = kova.read_until("Inst", before_key) && kova.read_until("Inactive", kova.output.rfind("Inst"));
    const double operation_s = seconds_since(pressed);
    // CAT on and CAT off with 86-byte replies, up 10 Hz with 5: per
    // transaction 5 x 20 ms, 225 ms, 25 ms, 5 x 20 ms and 15 ms per reply byte.
    const double prescribed_s = 2 * (0.1 + 0.225 + 0.025 + 0.1 + 86 * 0.015) + (0.1 + 0.225 + 0.025 + 0.1 + 5 * 0.015);

    // The TNC terminal: its radio check, then the TNC's sign-on, which
    // waited in the ring, is the last thing drawn.
    ::write(kova.master, "0", 1);
    const bool in_terminal = kova.read_until("PACKET>", kova.output.size());
    kova.read_for(1.0);
    const double cpu_before_terminal = kova.cpu_seconds();
    const std::size_t terminal_bytes = kova.read_for(idle_seconds);
    const double cpu_terminal = kova.cpu_seconds() - cpu_before_terminal;
    // F1: the help, about 650 characters, takes some 5.5 s at 1200 baud.
    constexpr double help_seconds = 6.0;
    const double cpu_before_help = kova.cpu_seconds();
    ::write(kova.master, "\033OP", 3);
    const std::size_t help_bytes = kova.read_for(help_seconds);
    const double cpu_help = kova.cpu_seconds() - cpu_before_help;
    ::write(kova.master, "\033OF", 3);  // End
    kova.read_for(1.0);

    ::write(kova.master, "\033[21~", 5);  // F10
    kova.read_for(3.5);
    ::kill(kova.pid, SIGTERM);
    int status = 0;
    ::waitpid(kova.pid, &status, 0);

    std::printf("idle at the main menu over %.0f s:\n", idle_seconds);
    std::printf("  CPU                  %.3f %% of one core\n", 100.0 * cpu_idle / idle_seconds);
    std::printf("  terminal output      %.0f bytes/s (the clock)\n", static_cast<double>(idle_bytes) / idle_seconds);
    std::printf("  first screen         %zu bytes\n", first_screen);
    std::printf("  full redraw          %zu bytes (after a size change)\n", redraw_bytes);
    std::printf("  idle / full redraw   %.3f per second\n", static_cast<double>(idle_bytes) / idle_seconds / static_cast<double>(redraw_bytes ? redraw_bytes : 1));
    if (stepped)
        std::printf("\"+\" (CAT on, up 10 Hz, CAT off): %.3f s against %.3f s prescribed waits (ratio %.3f)\n", operation_s, prescribed_s, operation_s / prescribed_s);
    else
        std::printf("\"+\": the operation never ended on screen\n");
    if (in_terminal) {
        std::printf("idle in the TNC terminal over %.0f s:\n", idle_seconds);
        std::printf("  CPU                  %.3f %% of one core\n", 100.0 * cpu_terminal / idle_seconds);
        std::printf("  terminal output      %.0f bytes/s\n", static_cast<double>(terminal_bytes) / idle_seconds);
        std::printf("showing the TNC's answer to F1 at 1200 baud, over %.0f s:\n", help_seconds);
        std::printf("  CPU                  %.3f %% of one core\n", 100.0 * cpu_help / help_seconds);
        std::printf("  terminal output      %.0f bytes/s\n", static_cast<double>(help_bytes) / help_seconds);
    } else {
        std::printf("the TNC terminal never showed the TNC's prompt\n");
    }
    return 0;
}
