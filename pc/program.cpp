#include "pc/program.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/host_restore.h"
#include "pc/host_settings.h"
#include "pc/machine.h"
#include "pc/serial_sim_line.h"
#include "pc/serial_tty.h"
#include "pc/terminal_curses.h"
#include "pc/termination_signals.h"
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

// Text for a standard stream, handed on at once: a script reading it sees
// each line when the program has written it.
void write_text(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

int run_program(int argc, char** argv, void (*entry)(), const ProgramTraits& traits)
{
    std::string error;
    auto settings = read_host_settings(error);
    if (!settings) {
        std::fprintf(stderr, "%s: %s\n", traits.name, error.c_str());
        return 2;
    }

    MachineSetup setup;
    setup.clock = std::make_unique<RealClock>();
    setup.monochrome = settings->monochrome;
    setup.sound = settings->sound;
    setup.trace_path = settings->trace_path;
    setup.handle_termination_signals = true;
    setup.prompt_reply_waits = settings->prompt_cat;
    for (int i = 1; i < argc; ++i) setup.arguments.emplace_back(argv[i]);
    for (int i = 0; i < 2; ++i) setup.serial[static_cast<std::size_t>(i)] = backend_for(settings->com[static_cast<std::size_t>(i)], i + 1);
    // A full-screen program's diagnostics wait until the terminal is back:
    // written meanwhile they would land in the middle of the screen.
    std::vector<std::string> held_diagnostics;
    if (traits.full_screen) {
        setup.standard_error = [&held_diagnostics](std::string_view line) { held_diagnostics.emplace_back(line); };
    } else {
        setup.standard_output = [](std::string_view text) { write_text(stdout, text); };
        setup.standard_error = [](std::string_view line) { write_text(stderr, line); };
    }

    // Before the terminal is taken over: from then on every way out restores it.
    termination_signals::install();
    host::install_crash_handlers();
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
    try {
        machine.exit_procedures.run_all();
    } catch (const Halt& halt) {
        // A (second) signal while the exit procedures ran: finish ending.
        if (end.signal == 0 && halt.signal != 0) end = halt;
    }
    machine.release_devices();
    // Everything is back: a signal from now on may end the process the
    // default way; one that came after the last wait still tells the status.
    termination_signals::restore_default_actions();
    if (const int late = termination_signals::take(); late != 0 && end.signal == 0) end = Halt{128 + late, late};

    for (const std::string& line : held_diagnostics) write_text(stderr, line);
    for (const std::string& problem : machine.device_problems()) std::fprintf(stderr, "%s: %s\n", traits.name, problem.c_str());
    if (!failure.empty()) std::fprintf(stderr, "%s: internal error: %s\n", traits.name, failure.c_str());
    if (end.signal != 0) {
        std::fflush(stderr);
        std::signal(end.signal, SIG_DFL);
        std::raise(end.signal);
    }
    return end.exit_code;
}

}  // namespace pc
