// ft767sim: a simulated FT-767GX on a pseudo-terminal, for practice, demos
// and tests without a radio.
//
// It prints the pseudo-terminal's path on stdout (one line) and then runs the
// radio model in real time (sim/pty_runner.h): a client at the wrong speed
// gets no answer, as from the real radio.
//
// The state file (--state) is read at start, written after every command
// that changed what the radio keeps, and at exit.  SIGINT, SIGTERM and SIGHUP
// end the program cleanly: state saved, link removed, exit status 0.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sim/ft767.h"
#include "sim/ft767_panel.h"
#include "sim/ft767_state_file.h"
#include "sim/pty_runner.h"

namespace {

constexpr const char* usage_text =
    "usage: ft767sim [options]\n"
    "A simulated FT-767GX transceiver on a pseudo-terminal. Prints the terminal's\n"
    "path (use it as KOVA_COM1) and runs until SIGINT, SIGTERM or SIGHUP.\n"
    "\n"
    "  --link PATH          also make PATH a link to the terminal (removed at exit)\n"
    "  --state FILE         keep VFOs and memories in FILE (read at start, written\n"
    "                       after each change and at exit)\n"
    "  --log                print each command carried out on stderr\n"
    "  --panel              take front-panel actions from the standard input, one\n"
    "                       a line (dial N, freq MHZ, mode M, vfo a, vfo b, mem,\n"
    "                       memory N, split), each answered on stdout; refused\n"
    "                       while CAT is on, as on the radio\n"
    "  --silent             fault: answer nothing at all\n"
    "  --partial-echo K     fault: echo only the first K bytes (0-5) of each command\n"
    "  --wrong-echo-once    fault: alter the first byte of each command's first echo\n"
    "  --wrong-echo-byte B  fault: the same with byte B (1-5) of the echo\n"
    "  --short-reply M      fault: send at most M (0-86) of the status bytes\n"
    "  --noise N            fault: a stray byte ahead of every Nth echo or answer\n"
    "  --slow-echo MS       fault: echo each command MS ms after it (not 8 ms)\n"
    "  --help               show this text\n"
    "  --version            show the program's version\n"
    "\n"
    "See ft767sim(1).\n";

// The longest period --noise takes.
constexpr std::size_t max_noise_every = 1000;
// The latest echo --slow-echo makes.
constexpr std::size_t max_echo_delay_ms = 10'000;

struct Options {
    std::string link_path;
    std::string state_path;
    bool log = false;
    bool panel = false;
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
std::optional<Options> parse_options(int argc, char** argv, bool& help, bool& version)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--panel") {
            options.panel = true;
        } else if (arg == "--silent") {
            options.faults.silent = true;
        } else if (arg == "--wrong-echo-once") {
            options.faults.wrong_echo_byte = 1;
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
        } else if (arg == "--slow-echo" && has_value) {
            const auto ms = count_argument(argv[++i], max_echo_delay_ms);
            if (!ms) {
                std::fprintf(stderr, "ft767sim: --slow-echo takes 0 to %zu\n", max_echo_delay_ms);
                return std::nullopt;
            }
            options.faults.echo_delay_us = static_cast<std::int64_t>(*ms) * 1000;
        } else if (arg == "--wrong-echo-byte" && has_value) {
            options.faults.wrong_echo_byte = count_argument(argv[++i], sim::block_size);
            if (options.faults.wrong_echo_byte.value_or(0) == 0) {
                std::fprintf(stderr, "ft767sim: --wrong-echo-byte takes 1 to %zu\n", sim::block_size);
                return std::nullopt;
            }
        } else if (arg == "--short-reply" && has_value) {
            options.faults.answer_bytes = count_argument(argv[++i], sim::status_size);
            if (!options.faults.answer_bytes) {
                std::fprintf(stderr, "ft767sim: --short-reply takes 0 to %zu\n", sim::status_size);
                return std::nullopt;
            }
        } else if (arg == "--noise" && has_value) {
            options.faults.noise_every = count_argument(argv[++i], max_noise_every);
            if (options.faults.noise_every.value_or(0) == 0) {
                std::fprintf(stderr, "ft767sim: --noise takes 1 to %zu\n", max_noise_every);
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "ft767sim: unknown or incomplete option %s\n%s", argv[i], usage_text);
            return std::nullopt;
        }
    }
    return options;
}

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

void log_carried_out(const sim::Ft767& radio)
{
    const sim::CommandBlock& command = radio.last_carried_out();
    std::fprintf(stderr, "ft767sim: %02X %02X %02X %02X %02X %.*s%s; %s\n", command[0], command[1], command[2], command[3],
                 command[4], static_cast<int>(sim::command_name(command).size()), sim::command_name(command).data(),
                 radio.last_obeyed() ? "" : " (not obeyed: CAT is off)", sim::operating_text(radio.state()).c_str());
}

int run(const Options& options)
{
    sim::RadioState state = sim::default_radio_state();
    StateKeeper keeper(options.state_path, state);
    sim::Ft767 radio(state);
    radio.faults() = options.faults;

    std::uint64_t carried_out = 0;
    sim::PtyRun pty{"ft767sim", "the radio", options.link_path, [&] {
                        if (radio.carried_out_count() == carried_out) return;
                        carried_out = radio.carried_out_count();
                        if (options.log) log_carried_out(radio);
                        keeper.save_if_changed(radio.state());
                    },
                    {}};
    if (options.panel) {
        pty.input_line = [&](std::string_view line) {
            const std::string answer = sim::panel_command(radio, line);
            std::printf("%s\n", answer.c_str());
            std::fflush(stdout);
            if (options.log) std::fprintf(stderr, "ft767sim: %s\n", answer.c_str());
            keeper.save_if_changed(radio.state());
        };
    }
    const int status = sim::run_on_pty(radio, pty);
    keeper.save(radio.state());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    bool help = false, version = false;
    const std::optional<Options> options = parse_options(argc, argv, help, version);
    if (help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (version) {
        std::puts("ft767sim Version " KOVA_VERSION);
        return 0;
    }
    if (!options) return 2;
    return run(*options);
}
