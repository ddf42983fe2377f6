// ft767sim: a simulated FT-767GX on a pseudo-terminal, for practice, demos
// and tests without a radio.
//
// It prints the pseudo-terminal's path on stdout (one line) and then runs the
// radio model in real time: each byte the client sends goes to the model with
// the monotonic time, and the bytes the model answers with are written when
// their time comes.  Between events the program sleeps in ppoll: until the
// next answer byte is due, or for good while the line is quiet.  The client's
// line settings are read from the pty before the bytes are handed over, so a
// client at the wrong speed gets no answer, as from the real radio.
//
// The state file (--state) is read at start, written after every command
// that changed what the radio keeps, and at exit.  SIGINT, SIGTERM and SIGHUP
// end the program cleanly: state saved, link removed, exit status 0.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/ft767.h"
#include "sim/ft767_state_file.h"
#include "sim/pty_port.h"

namespace {

constexpr const char* usage_text =
    "usage: ft767sim [options]\n"
    "A simulated FT-767GX transceiver on a pseudo-terminal. Prints the terminal's\n"
    "path (use it as KOVA_COM1) and runs until SIGINT, SIGTERM or SIGHUP.\n"
    "\n"
    "  --link PATH          also make PATH a symlink to the terminal (removed at exit)\n"
    "  --state FILE         keep VFOs and memories in FILE (read at start, written\n"
    "                       after each change and at exit)\n"
    "  --log                print each command carried out on stderr\n"
    "  --silent             fault: answer nothing at all\n"
    "  --partial-echo K     fault: echo only the first K bytes (0-5) of each command\n"
    "  --wrong-echo-once    fault: alter one byte of the echo on a command's first try\n"
    "  --short-reply M      fault: send at most M (0-86) of the status bytes\n"
    "  --help               show this text\n";

struct Options {
    std::string link_path;
    std::string state_path;
    bool log = false;
    sim::Faults faults;
};

std::optional<std::size_t> count_argument(const char* text, std::size_t max)
{
    std::size_t value = 0;
    const std::string_view view(text);
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc() || end != view.data() + view.size() || value > max) return std::nullopt;
    return value;
}

// Returns nothing when the command line is wrong (the reason is on stderr).
std::optional<Options> parse_options(int argc, char** argv, bool& help)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help") {
            help = true;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--silent") {
            options.faults.silent = true;
        } else if (arg == "--wrong-echo-once") {
            options.faults.wrong_echo_once = true;
        } else if (arg == "--link" && has_value) {
            options.link_path = argv[++i];
        } else if (arg == "--state" && has_value) {
            options.state_path = argv[++i];
        } else if (arg == "--partial-echo" && has_value) {
            options.faults.echo_bytes = count_argument(argv[++i], sim::block_size);
            if (!options.faults.echo_bytes) {
                std::fprintf(stderr, "ft767sim: --partial-echo takes 0 to %zu\n", sim::block_size);
                return std::nullopt;
            }
        } else if (arg == "--short-reply" && has_value) {
            options.faults.answer_bytes = count_argument(argv[++i], sim::status_size);
            if (!options.faults.answer_bytes) {
                std::fprintf(stderr, "ft767sim: --short-reply takes 0 to %zu\n", sim::status_size);
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "ft767sim: unknown or incomplete option %s\n%s", argv[i], usage_text);
            return std::nullopt;
        }
    }
    return options;
}

std::int64_t monotonic_us()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

// A symlink to the pty for the life of the program.  An old symlink at the
// path (left by a run that was killed) is replaced; anything else there is
// left alone and the link is refused.
class Link {
public:
    bool make(const std::string& path, const std::string& target, std::string& error)
    {
        struct stat existing {};
        if (::lstat(path.c_str(), &existing) == 0) {
            if (!S_ISLNK(existing.st_mode)) {
                error = path + " exists and is not a symlink";
                return false;
            }
            ::unlink(path.c_str());
        }
        if (::symlink(target.c_str(), path.c_str()) != 0) {
            error = "cannot make the link " + path + ": " + std::strerror(errno);
            return false;
        }
        path_ = path;
        target_ = target;
        return true;
    }

    // Removes the link if it is still ours.
    ~Link()
    {
        if (path_.empty()) return;
        std::vector<char> points_to(target_.size() + 2);
        const ssize_t n = ::readlink(path_.c_str(), points_to.data(), points_to.size());
        if (n >= 0 && std::string_view(points_to.data(), static_cast<std::size_t>(n)) == target_) {
            ::unlink(path_.c_str());
        }
    }

private:
    std::string path_;
    std::string target_;
};

// The state file, written when what the radio keeps has changed.
class StateKeeper {
public:
    // Loads the file into STATE.  A bad file leaves the defaults and is not
    // written over, so the operator's file can be mended and nothing is lost.
    StateKeeper(std::string path, sim::RadioState& state) : path_(std::move(path))
    {
        if (path_.empty()) return;
        std::string error;
        if (!sim::load_state(state, path_, error)) {
            std::fprintf(stderr,
                         "ft767sim: %s\nft767sim: starting from the default state; %s will not be written\n",
                         error.c_str(), path_.c_str());
            path_.clear();
        }
        saved_ = kept_part(state);
    }

    void save_if_changed(const sim::RadioState& state)
    {
        if (kept_part(state) != saved_) save(state);
    }

    void save(const sim::RadioState& state)
    {
        if (path_.empty()) return;
        std::string error;
        if (sim::save_state(state, path_, error)) {
            saved_ = kept_part(state);
            last_error_.clear();
        } else if (error != last_error_) {
            std::fprintf(stderr, "ft767sim: %s\n", error.c_str());
            last_error_ = error;
        }
    }

private:
    // The file does not keep CAT on/off.
    static sim::RadioState kept_part(sim::RadioState state)
    {
        state.cat_on = false;
        return state;
    }

    std::string path_;
    sim::RadioState saved_;
    std::string last_error_;
};

std::string frequency_text(std::uint32_t freq_10hz)
{
    char text[24];
    std::snprintf(text, sizeof text, "%u.%05u MHz", freq_10hz / 100'000, freq_10hz % 100'000);
    return text;
}

void log_carried_out(const sim::Ft767& radio)
{
    const sim::CommandBlock& command = radio.last_carried_out();
    const sim::RadioState& state = radio.state();
    const char* where = state.operating == sim::Operating::vfo_a   ? "VFO A"
                        : state.operating == sim::Operating::vfo_b ? "VFO B"
                                                                   : "memory";
    const sim::Channel& channel = sim::operating_channel(state);
    std::fprintf(stderr, "ft767sim: %02X %02X %02X %02X %02X %.*s%s; %s %s %.*s\n", command[0], command[1],
                 command[2], command[3], command[4], static_cast<int>(sim::command_name(command).size()),
                 sim::command_name(command).data(), radio.last_obeyed() ? "" : " (not obeyed: CAT is off)", where,
                 frequency_text(channel.freq_10hz).c_str(), static_cast<int>(sim::mode_name(channel.mode).size()),
                 sim::mode_name(channel.mode).data());
}

int run(const Options& options)
{
    // The ending signals are taken as events of the loop, never asynchronously.
    sigset_t ending{};
    sigemptyset(&ending);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
    const int signal_fd = ::sigprocmask(SIG_BLOCK, &ending, nullptr) == 0 ? ::signalfd(-1, &ending, SFD_CLOEXEC) : -1;
    if (signal_fd < 0) {
        std::fprintf(stderr, "ft767sim: cannot take signals: %s\n", std::strerror(errno));
        return 1;
    }

    sim::RadioState state = sim::default_radio_state();
    StateKeeper keeper(options.state_path, state);

    std::string error;
    std::optional<sim::PtyPort> port = sim::PtyPort::open(error);
    if (!port) {
        std::fprintf(stderr, "ft767sim: %s\n", error.c_str());
        return 1;
    }
    Link link;
    if (!options.link_path.empty() && !link.make(options.link_path, port->path(), error)) {
        std::fprintf(stderr, "ft767sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", port->path().c_str());
    std::fflush(stdout);

    sim::Ft767 radio(state);
    radio.faults() = options.faults;
    std::deque<sim::TimedByte> outgoing;
    std::optional<sim::LineSettings> hinted_line;
    std::vector<std::uint8_t> heard;

    for (;;) {
        const std::int64_t now_us = monotonic_us();
        while (!outgoing.empty() && outgoing.front().start_us <= now_us) {
            port->write(outgoing.front().value);
            outgoing.pop_front();
        }
        timespec wait{};
        timespec* timeout = nullptr;
        if (!outgoing.empty()) {
            const std::int64_t wait_us = outgoing.front().start_us - now_us;
            wait.tv_sec = static_cast<time_t>(wait_us / 1'000'000);
            wait.tv_nsec = static_cast<long>(wait_us % 1'000'000 * 1'000);
            timeout = &wait;
        }
        std::array<pollfd, 3> fds{{{port->fd(), POLLIN, 0}, {signal_fd, POLLIN, 0}, {port->client_watch_fd(), POLLIN, 0}}};
        if (::ppoll(fds.data(), fds.size(), timeout, nullptr) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "ft767sim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        if ((fds[1].revents & POLLIN) != 0) break;
        // Clients first, so a new client is known before its first bytes are.
        if ((fds[2].revents & POLLIN) != 0) port->follow_clients();
        if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;

        heard.clear();
        if (!port->read(heard, error)) {
            std::fprintf(stderr, "ft767sim: %s\n", error.c_str());
            return 1;
        }
        const sim::LineSettings line = port->line();
        radio.set_line(line);
        if (!heard.empty() && line != sim::radio_line && hinted_line != line) {
            std::fprintf(stderr, "ft767sim: the client's line is %s, the radio's is %s: bytes ignored\n",
                         sim::line_text(line).c_str(), sim::line_text(sim::radio_line).c_str());
            hinted_line = line;
        }
        for (const std::uint8_t byte : heard) {
            const std::uint64_t carried_out_before = radio.carried_out_count();
            for (const sim::TimedByte& answer : radio.hear(byte, monotonic_us())) outgoing.push_back(answer);
            if (radio.carried_out_count() == carried_out_before) continue;
            if (options.log) log_carried_out(radio);
            keeper.save_if_changed(radio.state());
        }
    }
    keeper.save(radio.state());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool help = false;
    const std::optional<Options> options = parse_options(argc, argv, help);
    if (help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (!options) return 2;
    return run(*options);
}
