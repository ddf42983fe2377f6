// What the real kova spends on the terminal and the processor, how long it
// takes to start and to step the frequency, and how much memory it takes.
//
// kova runs in an 80x25 pseudo-terminal with the radio (ft767sim) and the
// TNC (tncsim --quiet: nothing heard on the air) on pseudo-terminals of their
// own, and everything it writes is read:
//   start-up  from the program's start to the main menu drawn, against the
//             prescribed waits of its CAT on, clarifier clear and CAT off
//   idle      at the main menu, in the memory datafile menu and in the TNC
//             terminal, where only the clock changes: the share of one
//             core, wake-ups a second, bytes a second to the terminal;
//             beside it, over the same windows, processes that do nothing
//             but wake once a second and 18.2 times a second (as the PC's
//             timer ticks): what any program woken that often costs on
//             this machine now; and one that wakes once a second and
//             writes the clock's new second to a pseudo-terminal: what a
//             program showing the clock costs at the least
//   clock     how late the clock's new second reaches the terminal: from
//             the host's second changing to the write of its digit, over
//             92 s at the main menu (the redraws, 0.99 s apart, pass through
//             every phase of the second in 90 s)
//   screens   bytes of a screen change (the main menu to the memory datafile
//             menu and back) and of a full redraw (after a size change)
//   "+"       CAT on, up 10 Hz, CAT off, from the key to the CAT-off
//             indicator, against the prescribed waits
//   terminal  showing the TNC's answer to F1 at 1200 baud
//   memory    the program's peak resident set; and again after it has
//             opened a VFO database and a memory datafile of 200 MB each
//             (made for the run in a temporary directory, and removed)
//   way out   from a SIGTERM in the middle of a scan through a VFO database
//             to the program's end, which includes the CAT off that leaves
//             the radio off CAT, against the same at the main menu.  The
//             database holds empty records only, so the scan, once its CAT
//             on is through, waits for a key with the line quiet: the
//             figure is one CAT off (a signal that cuts a command short
//             costs one more try, about 0.35 s)
// The program runs twice: with KOVA_CAT=prescribed for all of it, with
// KOVA_CAT=prompt for start-up and "+"; then once more for the huge
// datafiles, and once per repeat and timing for the way out.  Idle
// windows, "+" and the way out are measured `repeats` times; the best is
// reported with the median.
//
//   kova_bench_terminal [repeats, default 3]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::control_transaction_s;
using bench::seconds_since;

constexpr double idle_window_s = 10.0;
constexpr double clock_window_s = 92.0;
// Before an idle window after CAT traffic: the stand-in learns the clock's
// redraw period again from three redraws after the clock's pause.
constexpr double settle_s = 3.5;

// Seconds since the Unix epoch on the host's wall clock.
double wall_s()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The clock's universal line is row 3 from column 65, "  HHMM:SS UTC ": the
// seconds' last digit is in column 73.
constexpr int clock_row = 3, seconds_column = 73;

// The last digit of the seconds that `update` wrote, or -1.  Only changed
// cells are sent, each run of them after a cursor move ESC [ row ; col H.
int seconds_digit_written(const std::string& update)
{
    int digit = -1;
    for (std::size_t at = update.find("\033["); at != std::string::npos; at = update.find("\033[", at + 1)) {
        int row = 0, column = 0, length = 0;
        if (std::sscanf(update.c_str() + at, "\033[%d;%dH%n", &row, &column, &length) != 2 || length == 0 || row != clock_row) continue;
        const std::size_t cells = at + static_cast<std::size_t>(length);
        const std::size_t end = update.find('\033', cells);
        const std::size_t offset = static_cast<std::size_t>(seconds_column - column);
        if (column <= seconds_column && cells + offset < std::min(end, update.size())) {
            const char c = update[cells + offset];
            if (c >= '0' && c <= '9') digit = c - '0';
        }
    }
    return digit;
}

// How late a write of the seconds digit `digit` at wall time `at_s` came:
// from the start of the latest host second ending in that digit (the line
// may run a little ahead of the host, never half a second).
double lateness_s(int digit, double at_s)
{
    auto second = static_cast<long long>(at_s + 0.5);
    while (second % 10 != digit) --second;
    return at_s - static_cast<double>(second);
}

struct Kova {
    pid_t pid = -1;
    int master = -1;
    std::string output;  // everything read so far
    Clock::time_point started;
    // While set, how late each new second of the clock reached the terminal.
    std::vector<double>* clock_lateness = nullptr;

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
            if (clock_lateness)
                if (const int digit = seconds_digit_written(std::string(buffer, static_cast<std::size_t>(n))); digit >= 0)
                    clock_lateness->push_back(lateness_s(digit, wall_s()));
            output.append(buffer, static_cast<std::size_t>(n));
            count += static_cast<std::size_t>(n);
        }
        return count;
    }

    // Reads until `text` has appeared after position `from`; false after 60 s.
    bool read_until(const std::string& text, std::size_t from)
    {
        const auto start = Clock::now();
        while (output.find(text, from) == std::string::npos) {
            if (seconds_since(start) > 60) return false;
            read_for(0.002);
        }
        return true;
    }

    void type(const char* keys) { (void)!::write(master, keys, std::char_traits<char>::length(keys)); }

    // Bytes from the key to the screen's last text, with the rest of that
    // drawing.
    std::size_t screen_change(const char* keys, const std::string& last_text)
    {
        const std::size_t before = output.size();
        type(keys);
        if (!read_until(last_text, before)) return 0;
        read_for(0.05);
        return output.size() - before;
    }

    // Ends it with F10 (or SIGTERM when it does not go); returns its peak
    // resident set in kilobytes.
    long end()
    {
        type("\033[21~");
        read_for(8.0);  // CAT off and the farewell texts; less when the terminal closes
        ::kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        ::close(master);
        return usage.ru_maxrss;
    }

    // Seconds from SIGTERM to the program's end, what it writes meanwhile
    // read (it must not wait on a full terminal); negative after 60 s.
    double terminate()
    {
        const auto sent = Clock::now();
        ::kill(pid, SIGTERM);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) != pid) {
            if (seconds_since(sent) > 60) return -1;
            read_for(0.001);
        }
        const double s = seconds_since(sent);
        ::close(master);
        return s;
    }
};

Kova start_kova(const std::string& radio, const std::string& tnc, const char* cat, const char* directory = nullptr)
{
    Kova k;
    winsize size{25, 80, 0, 0};
    k.started = Clock::now();
    k.pid = ::forkpty(&k.master, nullptr, nullptr, &size);
    if (k.pid == 0) {
        if (directory && ::chdir(directory) != 0) std::_Exit(127);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("KOVA_COM1", radio.c_str(), 1);
        ::setenv("KOVA_COM2", tnc.c_str(), 1);
        ::setenv("KOVA_SOUND", "off", 1);
        ::setenv("KOVA_CAT", cat, 1);
        ::execl(KOVA_PATH, "kova", "/1", "/est", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return k;
}

// Seconds from the program's start to the main menu drawn, or a negative
// value when it never came.
double reach_main_menu(Kova& kova)
{
    if (!kova.read_until("Inactive", 0) || !kova.read_until("Choice", 0)) return -1;
    return seconds_since(kova.started);
}

// CAT on, clarifier clear, CAT off.
const double start_up_prescribed_s = control_transaction_s(86) + control_transaction_s(26) + control_transaction_s(86);
// CAT on and CAT off with 86-byte replies, up 10 Hz with 5.
const double plus_prescribed_s = control_transaction_s(86) + control_transaction_s(5) + control_transaction_s(86);

// Seconds from the "+" key to the CAT-off indicator back on screen.  Only
// changed cells are sent, so the end shows as "Inactive" drawn again.
double plus_s(Kova& kova)
{
    const std::size_t before = kova.output.size();
    const auto pressed = Clock::now();
    kova.type("+");
    if (!kova.read_until("Inst", before) || !kova.read_until("Inactive", kova.output.rfind("Inst"))) return -1;
    const double s = seconds_since(pressed);
    kova.read_for(0.5);  // the frequency's new digit
    return s;
}

struct Idle {
    std::vector<double> cpu_share, wakeups_per_s, bytes_per_s;
};

// The clock's new second as kova sends it: the digit, and the cursor back.
const std::string clock_second_bytes = "\033[3;73H7\033[6;56H";

// A process that only sleeps until the next of its wake-ups, `per_second`
// of them a second, and with `writes_the_clock` writes the clock's second
// at each to a pseudo-terminal (read by a process of its own, which ends
// with it): the least a program that shows the clock spends.  Ended with
// SIGKILL.
pid_t start_sleeper(double per_second, bool writes_the_clock = false)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int terminal = -1, reader = -1;
    if (writes_the_clock && ::openpty(&reader, &terminal, nullptr, nullptr, nullptr) == 0) {
        if (::fork() == 0) {
            ::close(terminal);
            char bytes[256];
            while (::read(reader, bytes, sizeof bytes) > 0) {
            }
            std::_Exit(0);
        }
        ::close(reader);
    }
    const auto period_ns = static_cast<long long>(1e9 / per_second);
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        const long long due_ns = next.tv_nsec + period_ns;
        next.tv_sec += static_cast<time_t>(due_ns / 1'000'000'000);
        next.tv_nsec = static_cast<long>(due_ns % 1'000'000'000);
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        if (terminal >= 0) (void)!::write(terminal, clock_second_bytes.data(), clock_second_bytes.size());
    }
}

// The sleepers beside kova, measured over the same windows: all see the
// same machine at the same moment.
struct Sleepers {
    pid_t once_a_second = start_sleeper(1.0);
    pid_t showing_the_clock = start_sleeper(1.0, true);
    pid_t at_each_tick = start_sleeper(1193182.0 / 65536.0);
    Sleepers() = default;
    Sleepers(const Sleepers&) = delete;
    Sleepers& operator=(const Sleepers&) = delete;
    ~Sleepers()
    {
        for (const pid_t pid : {once_a_second, showing_the_clock, at_each_tick}) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

struct IdlePlace {
    Idle kova, once_a_second, showing_the_clock, at_each_tick;
};

// One idle window of kova, with the sleepers over the same window.
void measure_idle(Kova& kova, const Sleepers& sleepers, IdlePlace& place)
{
    kova.read_for(0.05);  // what it wrote before is not this window's
    const pid_t pids[] = {kova.pid, sleepers.once_a_second, sleepers.showing_the_clock, sleepers.at_each_tick};
    Idle* figures[] = {&place.kova, &place.once_a_second, &place.showing_the_clock, &place.at_each_tick};
    constexpr int measured = 4;
    bench::ProcessUse before[measured];
    for (int i = 0; i < measured; ++i) before[i] = bench::process_use(pids[i]);
    const auto start = Clock::now();
    const std::size_t bytes = kova.read_for(idle_window_s);
    const double s = seconds_since(start);
    for (int i = 0; i < measured; ++i) {
        const bench::ProcessUse after = bench::process_use(pids[i]);
        figures[i]->cpu_share.push_back((after.cpu_s - before[i].cpu_s) / s);
        figures[i]->wakeups_per_s.push_back(static_cast<double>(after.sleeps - before[i].sleeps) / s);
    }
    place.kova.bytes_per_s.push_back(static_cast<double>(bytes) / s);
}

// A temporary directory with the datafiles these measurements open: a VFO
// database and a memory datafile (keys 8 A and 7 B) of 200 MB, one file
// under both names, whose records are refused by the band check (shown,
// never sent); and a small VFO database of ten empty records to scan
// (key 8 B).
class Datafiles {
public:
    static constexpr std::size_t huge_bytes = 200'000'000;

    Datafiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        path_ = pattern;
        const std::string header = "Made for a benchmark: nine header lines, then records.\r\n";
        {
            std::ofstream huge(path_ / "Y7672MR.DAT", std::ios::binary);
            for (int i = 0; i < 9; ++i) huge << header;
            const std::string refused = "99999999    F 999.999 + far outside the bands" + std::string(24, ' ') + "\r\n";
            const std::string block = [&refused] {
                std::string b;
                for (int i = 0; i < 10'000; ++i) b += refused;
                return b;
            }();
            for (std::size_t written = 0; written < huge_bytes; written += block.size()) huge << block;
        }
        std::filesystem::create_hard_link(path_ / "Y7672MR.DAT", path_ / "Y7672MR.MEM");
        std::ofstream small(path_ / "Y767BEA.DAT", std::ios::binary);
        for (int i = 0; i < 9; ++i) small << header;
        for (int i = 0; i < 10; ++i) small << std::string(24, ' ') << "no frequency\r\n";
    }
    ~Datafiles()
    {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    Datafiles(const Datafiles&) = delete;
    Datafiles& operator=(const Datafiles&) = delete;

    // Empty when they could not be made.
    std::string directory() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// kova opens the huge VFO database, then loads from the huge memory
// datafile, and ends; returns its peak resident set in kilobytes (negative
// when it did not get through), and the seconds from the key to the
// database's first page.
long huge_datafiles_peak_kb(const std::string& radio, const std::string& tnc, const Datafiles& files, double& open_s)
{
    Kova kova = start_kova(radio, tnc, "prompt", files.directory().c_str());
    if (reach_main_menu(kova) < 0) return -1;
    kova.type("8");
    if (!kova.read_until("Choose a VFO Datafile:", 0)) return -1;
    const std::size_t before = kova.output.size();
    const auto pressed = Clock::now();
    kova.type("a");
    if (!kova.read_until("far outside the bands", before)) return -1;
    open_s = seconds_since(pressed);
    kova.type("\033OF");  // End
    if (!kova.read_until("Choice", before)) return -1;
    kova.type("7");
    if (!kova.read_until("Above times are EST & EDT.", before)) return -1;
    kova.type("b");
    if (!kova.read_until("Current contents of all memories.", before)) return -1;
    kova.type("\r");
    kova.read_for(0.5);
    return kova.end();
}

// Seconds from SIGTERM to the end of kova in the middle of a scan through
// the small VFO database, once its CAT on is through, or at the main menu.
double way_out_s(const std::string& radio, const std::string& tnc, bool prompt, const Datafiles& files, bool scanning)
{
    Kova kova = start_kova(radio, tnc, prompt ? "prompt" : "prescribed", files.directory().c_str());
    if (reach_main_menu(kova) < 0) return -1;
    kova.read_for(0.5);
    if (scanning) {
        kova.type("8");
        if (!kova.read_until("Choose a VFO Datafile:", 0)) return -1;
        const std::size_t before = kova.output.size();
        kova.type("b");
        if (!kova.read_until("Identifier, Description, Notes", before)) return -1;
        kova.read_for(0.2);
        const std::size_t from = kova.output.size();
        kova.type("\033OC");  // Right: the scan forward
        // CAT on's echo judged; its acknowledge and 86 status bytes follow.
        if (!kova.read_until("Echo", from)) return -1;
        kova.read_for(prompt ? 0.5 : 1.6);
    }
    return kova.terminate();
}

constexpr double max_idle_wakeups_per_s = 2.5;
constexpr double max_idle_cpu_over_once_a_second = 3.0;

void print_idle(const char* where, const IdlePlace& place)
{
    const bench::Spread cpu = bench::spread(place.kova.cpu_share), once = bench::spread(place.once_a_second.cpu_share),
                        clock = bench::spread(place.showing_the_clock.cpu_share), tick = bench::spread(place.at_each_tick.cpu_share);
    const bench::Spread wakeups = bench::spread(place.kova.wakeups_per_s);
    const double ratio = once.best > 0 ? cpu.best / once.best : 0;
    std::printf("  %s\n", where);
    std::printf("    CPU                %.4f %% of one core (median %.4f %%); sleepers: 1 Hz %.4f %% (median %.4f %%), 18.2 Hz %.4f %% (median %.4f %%)\n",
                100 * cpu.best, 100 * cpu.median, 100 * once.best, 100 * once.median, 100 * tick.best, 100 * tick.median);
    std::printf("                       1 Hz writing the clock's second to a pseudo-terminal %.4f %% (median %.4f %%): kova %.1f times that\n",
                100 * clock.best, 100 * clock.median, clock.best > 0 ? cpu.best / clock.best : 0);
    std::printf("    wake-ups           %.1f a second (sleepers: 1 Hz %.1f, 18.2 Hz %.1f)\n", wakeups.median,
                bench::spread(place.once_a_second.wakeups_per_s).median, bench::spread(place.at_each_tick.wakeups_per_s).median);
    std::printf("    terminal output    %.1f bytes a second\n", bench::spread(place.kova.bytes_per_s).median);
    std::printf("    against the targets  wake-ups %s (at most %.1f), CPU %.1f times the 1 Hz sleeper's %s (at most %.0f)\n",
                bench::verdict(wakeups.median, max_idle_wakeups_per_s), max_idle_wakeups_per_s, ratio,
                bench::verdict(ratio, max_idle_cpu_over_once_a_second), max_idle_cpu_over_once_a_second);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = bench::begin(argc, argv);
    const bench::PeerProgram radio({FT767SIM_PATH});
    const bench::PeerProgram tnc({TNCSIM_PATH, "--quiet"});
    if (radio.path().empty() || tnc.path().empty()) {
        std::printf("ft767sim or tncsim could not be started\n");
        return 1;
    }

    Kova kova = start_kova(radio.path(), tnc.path(), "prescribed");
    const double start_up_s = reach_main_menu(kova);
    if (kova.pid < 0 || start_up_s < 0) {
        std::printf("kova did not reach the main menu\n");
        return 1;
    }
    const std::size_t first_screen = kova.output.size();
    kova.read_for(settle_s);

    auto sleepers = std::make_unique<Sleepers>();
    IdlePlace menu, file_menu, terminal;
    for (int i = 0; i < repeats; ++i) measure_idle(kova, *sleepers, menu);
    std::vector<double> clock_lateness;
    kova.clock_lateness = &clock_lateness;
    kova.read_for(clock_window_s);
    kova.clock_lateness = nullptr;

    const std::size_t to_file_menu = kova.screen_change("7", "Above times are EST & EDT.");
    for (int i = 0; i < repeats; ++i) measure_idle(kova, *sleepers, file_menu);
    const std::size_t back_to_menu = kova.screen_change("\033", "Choice");
    winsize wider{25, 81, 0, 0}, normal{25, 80, 0, 0};
    ::ioctl(kova.master, TIOCSWINSZ, &wider);
    kova.read_for(0.5);
    ::ioctl(kova.master, TIOCSWINSZ, &normal);
    const std::size_t redraw_bytes = kova.read_for(1.0);

    std::vector<double> plus_prescribed;
    for (int i = 0; i < repeats; ++i) plus_prescribed.push_back(plus_s(kova));

    // The TNC terminal: its radio check, then the TNC's sign-on, which
    // waited in the ring, is the last thing drawn.
    kova.type("0");
    const bool in_terminal = kova.read_until("PACKET>", kova.output.size());
    kova.read_for(settle_s);
    for (int i = 0; in_terminal && i < repeats; ++i) measure_idle(kova, *sleepers, terminal);
    sleepers.reset();
    // F1: the help, about 650 characters, takes some 5.5 s at 1200 baud.
    constexpr double help_seconds = 6.0;
    const bench::ProcessUse before_help = bench::process_use(kova.pid);
    kova.type("\033OP");
    const std::size_t help_bytes = kova.read_for(help_seconds);
    const double help_cpu_s = bench::process_use(kova.pid).cpu_s - before_help.cpu_s;
    kova.type("\033OF");  // End
    kova.read_for(1.0);
    const long peak_kb = kova.end();

    Kova prompt = start_kova(radio.path(), tnc.path(), "prompt");
    const double prompt_start_up_s = reach_main_menu(prompt);
    prompt.read_for(1.0);
    std::vector<double> plus_prompt;
    for (int i = 0; prompt_start_up_s >= 0 && i < repeats; ++i) plus_prompt.push_back(plus_s(prompt));
    prompt.end();

    const Datafiles files;
    double huge_open_s = -1;
    const long huge_peak_kb = files.directory().empty() ? -1 : huge_datafiles_peak_kb(radio.path(), tnc.path(), files, huge_open_s);
    struct WayOut {
        bool prompt;
        std::vector<double> scanning, at_menu;
    };
    WayOut ways_out[] = {{false, {}, {}}, {true, {}, {}}};
    for (WayOut& way : ways_out) {
        for (int i = 0; !files.directory().empty() && i < repeats; ++i) {
            way.scanning.push_back(way_out_s(radio.path(), tnc.path(), way.prompt, files, true));
            way.at_menu.push_back(way_out_s(radio.path(), tnc.path(), way.prompt, files, false));
        }
    }

    std::printf("the real kova in an 80x25 pseudo-terminal, ft767sim and tncsim --quiet on pseudo-terminals (best of %d):\n", repeats);
    std::printf("  start-up to the main menu   %.3f s against %.3f s prescribed waits (%.4f); KOVA_CAT=prompt %.3f s\n", start_up_s,
                start_up_prescribed_s, start_up_s / start_up_prescribed_s, prompt_start_up_s);
    print_idle("idle at the main menu (the clock at most 20 bytes a second)", menu);
    const double clock_bytes = bench::spread(menu.kova.bytes_per_s).median;
    std::printf("    the clock's bytes  %s\n", bench::verdict(clock_bytes, 20));
    print_idle("idle in the memory datafile menu", file_menu);
    std::printf("  screen changes\n");
    std::printf("    first screen       %zu bytes\n", first_screen);
    std::printf("    main menu -> memory datafile menu  %zu bytes; and back  %zu bytes\n", to_file_menu, back_to_menu);
    std::printf("    full redraw        %zu bytes (after a size change)\n", redraw_bytes);
    const bench::Spread plus = bench::spread(plus_prescribed), fast = bench::spread(plus_prompt);
    std::printf("  \"+\" (CAT on, up 10 Hz, CAT off)  %.3f s against %.3f s prescribed waits: %.4f (median %.4f)\n", plus.best,
                plus_prescribed_s, plus.best / plus_prescribed_s, plus.median / plus_prescribed_s);
    std::printf("    KOVA_CAT=prompt    %.3f s (median %.3f s)  target <= 1.300 s  %s\n", fast.best, fast.median, bench::verdict(fast.best, 1.3));
    if (in_terminal) {
        print_idle("idle in the TNC terminal", terminal);
        std::printf("  showing the TNC's answer to F1 at 1200 baud  %.3f %% of one core, %.0f bytes a second\n",
                    100 * help_cpu_s / help_seconds, static_cast<double>(help_bytes) / help_seconds);
    } else {
        std::printf("  the TNC terminal never showed the TNC's prompt\n");
    }
    if (!clock_lateness.empty()) {
        const bench::Spread late = bench::spread(clock_lateness);
        std::printf("  the clock's new second on the terminal, after the host's: median %.3f s, at most %.3f s (%zu seconds at the main menu)\n",
                    late.median, *std::max_element(clock_lateness.begin(), clock_lateness.end()), clock_lateness.size());
    }
    std::printf("  peak resident set   %.1f MB  target <= 8 MB  %s\n", static_cast<double>(peak_kb) / 1024,
                bench::verdict(static_cast<double>(peak_kb) / 1024, 8));
    if (huge_peak_kb < 0) {
        std::printf("  the 200 MB datafiles could not be made or opened\n");
    } else {
        std::printf("    with a 200 MB VFO database and memory datafile opened  %.1f MB  target <= 8 MB  %s; the database's "
                    "first page %.3f s after the key\n",
                    static_cast<double>(huge_peak_kb) / 1024, bench::verdict(static_cast<double>(huge_peak_kb) / 1024, 8), huge_open_s);
    }
    std::printf("  the way out: SIGTERM to the end (one CAT off prescribed: %.3f s)\n", control_transaction_s(86));
    for (const WayOut& way : ways_out) {
        if (way.scanning.empty()) continue;
        const bench::Spread scanning = bench::spread(way.scanning), at_menu = bench::spread(way.at_menu);
        std::printf("    KOVA_CAT=%-10s in a scan %.3f s (median %.3f s), at the main menu %.3f s: the CAT off costs %.3f s\n",
                    way.prompt ? "prompt" : "prescribed", scanning.best, scanning.median, at_menu.best,
                    scanning.median - at_menu.median);
    }
    return 0;
}
