// tncsim: a simulated multimode TNC on a pseudo-terminal, so that the
// terminal of kova (or any terminal program at 1200 baud, 8N1) has something
// to talk to without a TNC.
//
// It prints the pseudo-terminal's path on stdout (one line) and then runs the
// TNC model in real time (sim/pty_runner.h).  The TNC signs on half a second
// after a client opens the port, answers its commands, and now and then
// shows traffic from made-up stations.  SIGINT, SIGTERM and SIGHUP end the
// program cleanly: link removed, exit status 0.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "sim/pty_runner.h"
#include "sim/tnc.h"

namespace {

constexpr const char* usage_text =
    "usage: tncsim [options]\n"
    "A simulated multimode TNC (packet, Baudot RTTY, AMTOR) on a pseudo-terminal,\n"
    "1200 baud 8N1. Prints the terminal's path (use it as KOVA_COM2) and runs\n"
    "until SIGINT, SIGTERM or SIGHUP.\n"
    "\n"
    "  --link PATH          also make PATH a link to the terminal (removed at exit)\n"
    "  --traffic SECONDS    mean time between transmissions heard on the air\n"
    "                       (default 30)\n"
    "  --quiet              no traffic on the air: the TNC only answers\n"
    "  --log                print each command line carried out on stderr\n"
    "  --help               show this text\n"
    "  --version            show the program's version\n"
    "\n"
    "See tncsim(1).\n";

struct Options {
    std::string link_path;
    bool log = false;
    sim::TncSettings settings;
};

std::optional<int> seconds_argument(const char* text)
{
    int value = 0;
    const std::string_view view(text);
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc() || end != view.data() + view.size() || value < 1 || value > 86'400) return std::nullopt;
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
        } else if (arg == "--quiet") {
            options.settings.traffic_interval_us.reset();
        } else if (arg == "--link" && has_value) {
            options.link_path = argv[++i];
        } else if (arg == "--traffic" && has_value) {
            const std::optional<int> seconds = seconds_argument(argv[++i]);
            if (!seconds) {
                std::fprintf(stderr, "tncsim: --traffic takes 1 to 86400 seconds\n");
                return std::nullopt;
            }
            options.settings.traffic_interval_us = static_cast<std::int64_t>(*seconds) * 1'000'000;
        } else {
            std::fprintf(stderr, "tncsim: unknown or incomplete option %s\n%s", argv[i], usage_text);
            return std::nullopt;
        }
    }
    return options;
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
        std::puts("tncsim Version " KOVA_VERSION);
        return 0;
    }
    if (!options) return 2;

    sim::Tnc tnc(options->settings);
    std::uint64_t carried_out = 0;
    sim::PtyRun pty{"tncsim", "the TNC", options->link_path, [&] {
                        if (tnc.command_count() == carried_out) return;
                        carried_out = tnc.command_count();
                        if (options->log) std::fprintf(stderr, "tncsim: %s\n", tnc.last_command().c_str());
                    },
                    {}};
    return sim::run_on_pty(tnc, pty);
}
