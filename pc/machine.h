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
// and calls the user tick vector 1Ch.  While the program waits, the ticks
// that nothing can see need not wake the machine: they run, each with the
// BIOS count and the universal time of its own moment, when it wakes for
// anything else, before what woke it; the machine wakes at a tick only when
// that tick's work must show at its moment (pc/hardware/timer.h).  COM1
// raises line 4 (vector 0Ch), COM2 line 3 (vector 0Bh).  The network
// listener, when there is one, raises line 5 (vector 0Dh) whenever a client
// connects, sends or goes away.  Running a handler clears the interrupt flag
// and puts it back afterwards, as the processor's interrupt entry and return
// do.
//
// Reply waits: a wait for bytes from a peer (the radio's echo, its status
// bytes) takes its full time, as the protocol prescribes, unless the host
// asks for prompt waits: then it ends as soon as the program's own test of
// what has arrived holds and the line has been quiet for a moment since,
// the full time being the time-out.  The test is made at the start and
// after every interrupt taken, since only an interrupt handler puts a
// received byte where the program looks for it.
//
// Output: a full-screen program's console is video memory, shown through the
// terminal.  A line-output program's console writes also reach the standard
// output as text (pc/runtime/line_output.h); video memory is kept all the
// same, so the program's direct writes into it go where they always went,
// unseen.  Diagnostic lines go to the standard error device, after any
// console text already written, so the two read in the order the program
// wrote them.
//
// A hidden screen: while the terminal is too small to show the screen, it
// refuses keys, so nothing the operator cannot see is started, and a
// program that runs on its own is stopped as a key would stop it
// (pc/key_polling.h).
//
// The program ends by halt(), which throws Halt; so does the pump when a
// termination signal or the operator's break arrives.  The break is Ctrl-C
// typed at the terminal, unless the program has taken Ctrl-C for a key of
// its own, as a DOS program could (set_break_ends_program); a SIGINT from
// outside ends it all the same.  Whoever runs the program catches it, runs
// the exit procedures and restores the host.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/bios_data.h"
#include "pc/hardware/ioports.h"
#include "pc/hardware/keyboard.h"
#include "pc/hardware/pic8259.h"
#include "pc/hardware/speaker.h"
#include "pc/hardware/timer.h"
#include "pc/hardware/uart8250.h"
#include "pc/hardware/video.h"
#include "pc/host/clock.h"
#include "pc/host/host_zone.h"
#include "pc/host/net_listener.h"
#include "pc/key_polling.h"
#include "pc/runtime/console.h"
#include "pc/runtime/exit_procedures.h"
#include "pc/runtime/line_output.h"
#include "pc/scheduler.h"
#include "pc/serial/serial_trace.h"
#include "pc/terminal/terminal.h"
#include "pc/vectors.h"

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
    std::string trace_heading;           // for the trace's header: program, arguments, settings
    // A line-output program: its console text goes here as well.
    LineOutput::Writer standard_output;
    // The standard error device: one diagnostic line at a time, with its
    // line end.  None: diagnostics go nowhere.
    LineOutput::Writer standard_error;
    bool handle_termination_signals = false;
    std::unique_ptr<NetListener> net_listener;  // none: no network at all
    bool prompt_reply_waits = false;  // KOVA_CAT=prompt
    // The machine wakes for every timer tick, none waits for a later wake
    // (pc/hardware/timer.h): what the tests hold the lazy ticks against.
    bool every_tick_on_time = false;
};

class Machine {
public:
    static constexpr std::uint16_t com1_base = 0x3F8, com2_base = 0x2F8;
    static constexpr std::array<std::uint16_t, 2> com_bases{com1_base, com2_base};
    static constexpr int com1_line = 4, com2_line = 3, timer_line = 0, net_line = 5;
    static constexpr int bios_timer_vector = 0x08, user_tick_vector = 0x1C;

    explicit Machine(MachineSetup setup);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the system's code runs on: the one constructed last and
    // not yet destroyed.
    static Machine& current();
    // The same, or none: a tool may read files without a machine.
    static Machine* running();

    // --- Time and waiting
    Clock& clock() { return *clock_; }
    std::int64_t now_us() const { return clock_->now_us(); }
    // The host's universal time, microseconds since the Unix epoch: what the
    // program reads of a clock card.  In a timer tick, at the tick's moment.
    std::int64_t universal_time_us() const
    {
        return clock_->wall_time_us() - timer.late_by_us(now_us());
    }
    void delay_ms(int ms);
    // A reply wait of ms milliseconds; `arrived` says whether the reply is in.
    void reply_wait_ms(int ms, const std::function<bool()>& arrived);
    // Whether a key is waiting.  A program that asks again and again with
    // nothing between sleeps until the next event, key or interrupt.  While
    // the screen is hidden, a program that runs on its own is told of a key
    // that is not there (pc/key_polling.h).
    bool key_pressed();
    // The same, but only a key that is there counts.
    bool key_typed();
    std::uint8_t read_key();
    // Waits until a key is waiting or an interrupt has been taken, as a
    // halted processor waits; returns whether a key is waiting.
    bool wait_for_key_or_interrupt();
    // Whether Ctrl-C from the terminal is the operator's break, which ends
    // the program (the default), or a key (03h) like any other.
    void set_break_ends_program(bool ends) { break_ends_program_ = ends; }
    bool break_ends_program() const { return break_ends_program_; }
    // Line input with echo at the console cursor: printable keys are added
    // while there is room, Backspace (or Ctrl-Backspace) takes the last one
    // back, Enter ends the line (and moves to the next line).  Returns the
    // length.  `before_each_key`, when given, runs before each key is read.
    std::size_t read_line(char* line, std::size_t max_length, void (*before_each_key)() = nullptr);

    // --- Serial ports: the device behind the port at `base`, if the program
    // has set the port up, is looked for again when it went away.
    void look_for_serial_device(std::uint16_t base);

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

    // How often the machine has gone to sleep until a time or an event.
    std::uint64_t sleeps() const { return sleeps_; }

    // What the program does that shows outside the machine, besides the
    // screen: a port written, a sound switched, a network client written to
    // or dropped, a bell, a diagnostic line.  The facade counts them, so that
    // the machine knows whether a timer tick did any of it.
    void count_outward_action() { ++outward_actions_; }

    // --- The screen
    // Hands the screen to the terminal now, which sends what changed (the
    // pump does this before it sleeps), and a line-output program's text on.
    void refresh();
    Terminal* terminal() { return terminal_.get(); }

    // --- Ending: the runner calls these after the program has ended.
    void release_devices();
    std::vector<std::string> device_problems() const;

    // --- Files the program could not read (pc/text_file.h), each once with
    // the first reason: "cannot read Y767MCH.DAT: it is a directory."
    void note_unreadable_file(std::string_view name, std::string_view reason);
    const std::vector<std::string>& unreadable_files() const { return unreadable_files_; }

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
    Timer timer;
    VectorTable vectors;
    ExitProcedures exit_procedures;
    std::array<std::unique_ptr<Uart8250>, 2> com;  // COM1, COM2
    std::unique_ptr<NetListener> net;              // none without KOVA_RIGCTLD

private:
    // What ends a pump besides its deadline.
    enum class Until { deadline, key, key_or_interrupt, interrupt };
    // Runs the machine until deadline_us (< 0: no deadline), or earlier when
    // a key is waiting or an interrupt has been taken, as `until` says.
    void pump(std::int64_t deadline_us, Until until);
    // Sleeps in poll() until wake_us (< 0: no limit) or until a host
    // descriptor is ready, and takes what it brings.
    void wait_for_host(std::int64_t wake_us);
    void run_due_events();
    // When the pump must wake next for a timed event: a timer tick only when
    // its effects must show at their moment (pc/hardware/timer.h).
    std::optional<std::int64_t> next_wake_us() const;
    void deliver_interrupts();
    void run_interrupt(int vector);
    void serve_timer_tick();
    void read_terminal();
    // The next key the terminal brought goes into the keyboard buffer (which
    // refuses it when full), and the one after it a key interval later.
    void deliver_typed_key();
    void check_termination();
    // A request to end by `sig`.  A terminal that goes away asks twice, by
    // its SIGHUP and by the end of its input: one hang-up is one request,
    // so that the program's way out is not cut short by its own terminal.
    void request_termination(int sig);
    void bell();
    static void bios_timer_interrupt();

    std::unique_ptr<Clock> clock_;
    HostZone zone_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<LineOutput> line_output_;
    LineOutput::Writer standard_error_;
    std::vector<std::string> arguments_;
    std::unique_ptr<SerialTrace> trace_;
    bool handle_termination_signals_;
    bool prompt_reply_waits_;
    bool interrupts_enabled_ = true;
    // What the program has visibly done: cells changed, the cursor.
    WorkMark work_mark() const;
    // Everything the program has been seen to do.
    struct Seen {
        WorkMark work;
        std::uint64_t outward_actions = 0;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const;
    // Every wait starts here: a program that acted after a wait that only
    // timer ticks ended needs its ticks on time.
    void begin_wait();
    std::uint64_t bytes_sent() const;  // by both ports, since the start
    // key_pressed, or key_typed: one the hidden screen does not stop.
    bool key_test(bool hidden_screen_stops);
    KeyPolling key_polling_;
    std::uint64_t interrupts_taken_ = 0;
    int pending_termination_signal_ = 0;
    bool break_ends_program_ = true;
    bool hung_up_ = false;
    std::uint64_t outward_actions_ = 0;
    std::uint64_t sleeps_ = 0;
    // What had been seen when a wait ended with only ticks taken.
    std::optional<Seen> woken_by_ticks_alone_;
    ScreenImage image_;
    // Keys the terminal brought at once (a paste, or typing ahead) reach the
    // keyboard buffer no faster than a keyboard sends them, 30 a second: a
    // program reading keys takes them all, while keys typed ahead of a busy
    // program fill the buffer's 15 places and the rest are refused, as on
    // the PC.
    static constexpr std::int64_t key_interval_us = 33'333;
    // A prompt reply wait goes on until the line has been quiet this long,
    // a little over two byte times at 4800 baud: a stray byte ahead of an
    // answer pushes the answer's last byte past the count the program waits
    // for, and it must be in before the program goes on (and flushes the
    // ring), as it is after the full wait.
    static constexpr std::int64_t quiet_after_reply_us = 5'000;
    std::deque<KeyPair> typed_ahead_;
    std::vector<std::string> unreadable_files_;
    Machine* previous_ = nullptr;
};

}  // namespace pc
