#include "pc/program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/host_restore.h"
#include "pc/host/host_settings.h"
#include "pc/host/termination_signals.h"
#include "pc/machine.h"
#include "pc/serial/serial_peers.h"
#include "pc/serial/serial_sim_line.h"
#include "pc/serial/serial_tty.h"
#include "pc/terminal/terminal_curses.h"
#include "sim/ft767.h"
#include "sim/tnc.h"

namespace pc {
namespace {

std::unique_ptr<SerialBackend> backend_for(const SerialMapping& mapping, int port_number)
{
    const std::string port = "COM" + std::to_string(port_number);
    switch (mapping.kind) {
    case SerialMapping::Kind::tty: return std::make_unique<SerialTty>(mapping.path, port, "KOVA_" + port);
    case SerialMapping::Kind::simulated_radio: return std::make_unique<SimulatedLine>(std::make_unique<sim::Ft767>());
    case SerialMapping::Kind::simulated_tnc: return std::make_unique<SimulatedLine>(std::make_unique<sim::Tnc>());
    case SerialMapping::Kind::nothing: break;
    }
    return std::make_unique<NoDevice>();
}

// The run as the trace's header tells it: the program, its arguments (in
// quotes where a space or nothing would hide them) and the settings in effect.
std::string trace_heading(const char* name, int argc, char** argv, const HostSettings& settings)
{
    std::string heading = name;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool quoted = argument.empty() || argument.find(' ') != std::string::npos;
        heading += " " + (quoted ? "'" + argument + "'" : argument);
    }
    return heading + "  " + describe_host_settings(settings);
}

// Text for a standard stream, handed on at once: a script reading it sees
// each line when the program has written it.
void write_text(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The text that --help or --version as the only argument asks for; nothing
// for any other command line.
std::optional<std::string> help_or_version(int argc, char** argv, const ProgramTraits& traits)
{
    if (argc != 2) return std::nullopt;
    const std::string_view argument = argv[1];
    const std::string name = traits.name;
    if (argument == "--help")
        return std::string(traits.usage) + "\n" + std::string(host_settings_help()) + "\nSee " + name + "(1).\n";
    if (argument == "--version") {
        std::string_view version = traits.version;
        while (!version.empty() && version.back() == ' ') version.remove_suffix(1);
        return name + " " + std::string(version) + "\n";
    }
    return std::nullopt;
}

}  // namespace

Halt finish_program(Machine& machine, Halt end)
{
    try {
        machine.exit_procedures.run_all();
    } catch (const Halt& halt) {
        // A (second) signal while the exit procedures ran: the one running
        // was cut short, the others have run; the first end tells the status.
        if (end.signal == 0 && halt.signal != 0) end = halt;
    }
    machine.release_devices();
    return end;
}

int run_program(int argc, char** argv, void (*entry)(), const ProgramTraits& traits)
{
    if (const auto answer = help_or_version(argc, argv, traits)) {
        if (std::fwrite(answer->data(), 1, answer->size(), stdout) != answer->size() || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "%s: cannot write to the standard output: %s\n", traits.name, std::strerror(errno));
            return 1;
        }
        return 0;
    }

    // First of all, before any host path is opened or the terminal taken:
    // from here on every moment answers Ctrl-C, SIGTERM and a hang-up, and
    // every way out restores what was taken.
    termination_signals::install();
    host::install_crash_handlers();

    std::string error;
    auto settings = read_host_settings(error);
    if (!settings) {
        std::fprintf(stderr, "%s: %s\n", traits.name, error.c_str());
        return 2;
    }

    MachineSetup setup;
    if (const auto& where = settings->rigctld; where && traits.rig_bridge) {
        auto opening = NetListener::open(where->address, where->port);
        if (!opening.listener) {
            std::fprintf(stderr, "%s: KOVA_RIGCTLD: %s\n", traits.name, opening.error.c_str());
            return 2;
        }
        opening.listener->set_refresh_s(settings->rig_refresh_s);
        setup.net_listener = std::move(opening.listener);
    }
    setup.clock = std::make_unique<RealClock>();
    setup.monochrome = settings->monochrome;
    setup.sound = settings->sound;
    setup.trace_path = settings->trace_path;
    setup.trace_heading = trace_heading(traits.name, argc, argv, *settings);
    setup.handle_termination_signals = true;
    setup.prompt_reply_waits = settings->prompt_cat;
    for (int i = 1; i < argc; ++i) setup.arguments.emplace_back(argv[i]);
    for (int i = 0; i < 2; ++i) setup.serial[static_cast<std::size_t>(i)] = backend_for(settings->com[static_cast<std::size_t>(i)], i + 1);
    // One device cannot be two ports: each tty port knows the other.
    if (settings->com[0].kind == SerialMapping::Kind::tty && settings->com[1].kind == SerialMapping::Kind::tty) {
        auto& first = static_cast<SerialTty&>(*setup.serial[0]);
        auto& second = static_cast<SerialTty&>(*setup.serial[1]);
        first.set_other_port(second);
        second.set_other_port(first);
    }
    // A full-screen program's diagnostics wait until the terminal is back:
    // written meanwhile they would land in the middle of the screen.
    std::vector<std::string> held_diagnostics;
    if (traits.full_screen) {
        setup.standard_error = [&held_diagnostics](std::string_view line) { held_diagnostics.emplace_back(line); };
    } else {
        setup.standard_output = [](std::string_view text) { write_text(stdout, text); };
        setup.standard_error = [](std::string_view line) { write_text(stderr, line); };
    }

    if (traits.full_screen) {
        auto opening = open_curses_terminal();
        if (!opening.terminal) {
            std::fprintf(stderr, "%s: %s\n", traits.name, opening.error.c_str());
            return 1;
        }
        setup.terminal = std::move(opening.terminal);
    }

    Machine machine(std::move(setup));
    Halt end;
    std::string failure;
    try {
        entry();
    } catch (const Halt& halt) {
        end = halt;
    } catch (const std::exception& e) {
        failure = e.what();
        end.exit_code = 70;
    }
    end = finish_program(machine, end);
    // Everything is back: a signal from now on may end the process the
    // default way; one that came after the last wait still tells the status.
    termination_signals::restore_default_actions();
    if (const int late = termination_signals::take(); late != 0 && end.signal == 0) end = Halt{128 + late, late};

    for (const std::string& line : held_diagnostics) write_text(stderr, line);
    std::vector<std::string> problems = machine.device_problems();
    // A full-screen program's screens said only that a file was not found,
    // and are gone now; a line-output program names them as it goes.
    if (traits.full_screen) problems.insert(problems.end(), machine.unreadable_files().begin(), machine.unreadable_files().end());
    for (std::size_t i = 0; i < machine.com.size(); ++i) {
        const std::string port = "COM" + std::to_string(i + 1);
        if (const Uart8250& uart = *machine.com[i]; uart.activated())
            if (std::string hint = mismatched_port(port, "KOVA_" + port, settings->com[i], uart.line()); !hint.empty())
                problems.push_back(std::move(hint));
    }
    for (const std::string& problem : problems) std::fprintf(stderr, "%s: %s\n", traits.name, problem.c_str());
    if (!failure.empty()) std::fprintf(stderr, "%s: internal error: %s\n", traits.name, failure.c_str());
    if (end.signal != 0) {
        std::fflush(stderr);
        std::signal(end.signal, SIG_DFL);
        std::raise(end.signal);
    }
    return end.exit_code;
}

}  // namespace pc
