// The PC the system runs on: one object that owns every device and the one
// event pump that makes time pass.
//
// Single thread, as on DOS.  Every place where the program waits (a delay,
// a key test, a key read, a line read) calls the pump.  The pump runs the
// timed events that are due (timer ticks, bytes arriving on a simulated
// line), delivers pending interrupts to the installed vectors while
// interrupts are enabled, shows the screen on the terminal when it changed,
// and otherwise sleeps in poll() on the terminal, the serial devices and the
// termination-signal pipe until the next event.  Interrupt handlers thus run
// on the main thread between the program's own steps.
//
// Interrupts: the timer raises line 0 of the interrupt controller 18.2 times
// a second; the stand-in's BIOS handler (vector 08h) updates the tick count
// and calls the user tick vector 1Ch.  COM1 raises line 4 (vector 0Ch), COM2
// line 3 (vector 0Bh).  Running a handler clears the interrupt flag and puts
// it back afterwards, as the processor's interrupt entry and return do.
//
// Output: a full-screen program's console is video memory, shown through the
// terminal.  A line-output program's console writes also reach the standard
// output as text (pc/line_output.h); video memory is kept all the same, so
// the program's direct writes into it go where they always went, unseen.
// Diagnostic lines go to the standard error device, after any console text
// already written, so the two read in the order the program wrote them.
//
// The program ends by halt(), which throws Halt; so does the pump when a
// termination signal or the operator's break arrives.  Whoever runs the
// program catches it, runs the exit procedures and restores the host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_data.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/exit_procedures.h"
#include "pc/ioports.h"
#include "pc/keyboard.h"
#include "pc/line_output.h"
#include "pc/pic8259.h"
#include "pc/scheduler.h"
#include "pc/serial_trace.h"
#include "pc/speaker.h"
#include "pc/terminal.h"
#include "pc/uart8250.h"
#include "pc/vectors.h"
#include "pc/video.h"

namespace pc {

// The end of the program: a halt with an exit code, or a termination signal.
struct Halt {
    int exit_code = 0;
    int signal = 0;  // non-zero: ended by this signal
};

struct MachineSetup {
    std::unique_ptr<Clock> clock;        // none: a virtual clock
    std::unique_ptr<Terminal> terminal;  // none: no terminal at all
    bool monochrome = false;
    SoundMode sound = SoundMode::bell;
    std::vector<std::string> arguments;  // the command line, without the program name
    std::array<std::unique_ptr<SerialBackend>, 2> serial;  // COM1, COM2
    std::string trace_path;              // KOVA_TRACE
    // A line-output program: its console text goes here as well.
    LineOutput::Writer standard_output;
    // The standard error device: one diagnostic line at a time, with its
    // line end.  None: diagnostics go nowhere.
    LineOutput::Writer standard_error;
    bool handle_termination_signals = false;
};

class Machine {
public:
    static constexpr std::uint16_t com1_base = 0x3F8, com2_base = 0x2F8;
    static constexpr int com1_line = 4, com2_line = 3, timer_line = 0;
    static constexpr int bios_timer_vector = 0x08, user_tick_vector = 0x1C;

    explicit Machine(MachineSetup setup);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the system's code runs on: the one constructed last and
    // not yet destroyed.
    static Machine& current();

    // --- Time and waiting
    Clock& clock() { return *clock_; }
    std::int64_t now_us() const { return clock_->now_us(); }
    void delay_ms(int ms);
    bool key_pressed();
    std::uint8_t read_key();
    // Line input with echo at the console cursor: printable keys are added
    // while there is room, Backspace takes the last one back, Enter ends the
    // line (and moves to the next line).  Returns the length.
    std::size_t read_line(char* line, std::size_t max_length);

    // --- Interrupts
    void enable_interrupts();
    void disable_interrupts() { interrupts_enabled_ = false; }
    bool interrupts_enabled() const { return interrupts_enabled_; }

    // --- Memory: the BIOS data area and the video adapter's segment
    std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) const;
    void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word);

    // --- Command line (DOS counts parameters from 1; parameter 0 is the program)
    int param_count() const { return static_cast<int>(arguments_.size()); }
    std::string_view param_str(int n) const;

    [[noreturn]] void halt(int exit_code);

    // A diagnostic line on the standard error device, each code as its code
    // page 437 picture (so nothing in it can act on a terminal), then LF.
    void write_error_line(std::string_view text);

    // --- The screen
    // Hands the screen to the terminal now, which sends what changed (the
    // pump does this before it sleeps).
    // Also hands a line-output program's text on.
    void refresh();
    Terminal* terminal() { return terminal_.get(); }

    // --- Ending: the runner calls these after the program has ended.
    void release_devices();
    std::vector<std::string> device_problems() const;

    // --- For tests: called whenever the program is about to wait for a key
    // and none is waiting (a key read, or a key test in an idle loop).  It
    // may type keys, or throw to stop the program.  Without it, a program on
    // the virtual clock that waits an hour for a key is stopped with an error.
    std::function<void()> on_input_wait;
    static constexpr std::int64_t virtual_key_wait_limit_us = 3'600'000'000;

    Scheduler scheduler;
    VideoMemory video;
    BiosDataArea bios;
    Console console;
    Keyboard keyboard;
    Speaker speaker;
    IoPortBus ports;
    Pic8259 pic;
    VectorTable vectors;
    ExitProcedures exit_procedures;
    std::array<std::unique_ptr<Uart8250>, 2> com;  // COM1, COM2

private:
    // Runs the machine until deadline_us (< 0: no deadline) or, with
    // until_key, until a key is waiting.
    void pump(std::int64_t deadline_us, bool until_key);
    // Sleeps in poll() until wake_us (< 0: no limit) or until a host
    // descriptor is ready, and takes what it brings.
    void wait_for_host(std::int64_t wake_us);
    void run_due_events();
    void deliver_interrupts();
    void run_interrupt(int vector);
    void schedule_next_tick();
    void read_terminal();
    void check_termination();
    void bell();
    static void bios_timer_interrupt();

    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<LineOutput> line_output_;
    LineOutput::Writer standard_error_;
    std::vector<std::string> arguments_;
    std::unique_ptr<SerialTrace> trace_;
    bool handle_termination_signals_;
    bool interrupts_enabled_ = true;
    bool last_call_was_failed_key_test_ = false;
    int pending_termination_signal_ = 0;
    std::int64_t ticks_start_us_ = 0;
    std::int64_t tick_index_ = 0;
    ScreenImage image_;
    Machine* previous_ = nullptr;
};

}  // namespace pc
