#include "pc/machine.h"

#include <csignal>
#include <stdexcept>

#include "pc/host/termination_signals.h"
#include "pc/terminal/codepage437.h"

namespace pc {
namespace {

Machine* current_machine = nullptr;

constexpr std::uint16_t pic_port_count = 2;

}  // namespace

Machine::Machine(MachineSetup setup)
    : video(setup.monochrome),
      console(video, [this] { bell(); }),
      keyboard([this] { bell(); }),
      speaker(setup.sound, [this] { bell(); }, [this] { return now_us(); }),
      timer(scheduler, [this] { pic.raise(timer_line); }, setup.every_tick_on_time),
      net(std::move(setup.net_listener)),
      clock_(setup.clock ? std::move(setup.clock) : std::make_unique<VirtualClock>()),
      terminal_(std::move(setup.terminal)),
      standard_error_(std::move(setup.standard_error)),
      arguments_(std::move(setup.arguments)),
      handle_termination_signals_(setup.handle_termination_signals),
      prompt_reply_waits_(setup.prompt_reply_waits),
      previous_(current_machine)
{
    current_machine = this;
    bios.video_mode = setup.monochrome ? 7 : 3;
    bios.tick_count = bios_tick_count_at(zone_.time_of_day_us(clock_->wall_time_us()));

    if (!setup.trace_path.empty())
        trace_ = std::make_unique<SerialTrace>(setup.trace_path, setup.trace_heading, clock_->wall_time_us());
    if (setup.standard_output) {
        line_output_ = std::make_unique<LineOutput>(std::move(setup.standard_output));
        console.set_output_observer([this](std::uint8_t code) { line_output_->put(code); });
    }

    ports.attach(Pic8259::command_port, pic_port_count,
                 [this](std::uint16_t offset) { return pic.read(offset); },
                 [this](std::uint16_t offset, std::uint8_t value) {
                     pic.write(offset, value);
                     deliver_interrupts();  // an end of interrupt may let a waiting one through
                 });

    static constexpr std::array<int, 2> lines{com1_line, com2_line};
    static constexpr std::array<const char*, 2> names{"COM1", "COM2"};
    for (std::size_t i = 0; i < com.size(); ++i) {
        auto backend = setup.serial[i] ? std::move(setup.serial[i]) : std::make_unique<NoDevice>();
        backend->connect(scheduler, *clock_);
        const int line = lines[i];
        // The processor takes the interrupt at once, as it would on the PC: a
        // host read that brings several bytes must not overrun the controller.
        com[i] = std::make_unique<Uart8250>(std::move(backend), [this, line] {
            pic.raise(line);
            deliver_interrupts();
        });
        if (trace_) {
            const char* name = names[i];
            com[i]->set_observer([this, name](bool outgoing, std::uint8_t byte) {
                trace_->record(clock_->wall_time_us(), name, outgoing, byte);
            });
            com[i]->backend().set_event_observer(
                [this, name](std::string_view event) { trace_->record_event(clock_->wall_time_us(), name, event); });
        }
        Uart8250& uart = *com[i];
        ports.attach(com_bases[i], Uart8250::register_count,
                     [&uart](std::uint16_t offset) { return uart.read(offset); },
                     [&uart](std::uint16_t offset, std::uint8_t value) { uart.write(offset, value); });
    }

    vectors.set(bios_timer_vector, &Machine::bios_timer_interrupt);
    if (handle_termination_signals_) termination_signals::install();
    timer.start(clock_->now_us());
}

Machine::~Machine()
{
    release_devices();
    current_machine = previous_;
}

Machine& Machine::current()
{
    if (!current_machine) throw std::logic_error("no machine is running");
    return *current_machine;
}

Machine* Machine::running()
{
    return current_machine;
}

// ---------------------------------------------------------------- waiting

void Machine::delay_ms(int ms)
{
    begin_wait();
    key_polling_.other_wait();
    pump(now_us() + static_cast<std::int64_t>(ms < 0 ? 0 : ms) * 1000, Until::deadline);
}

void Machine::reply_wait_ms(int ms, const std::function<bool()>& arrived)
{
    if (!prompt_reply_waits_) {
        delay_ms(ms);
        return;
    }
    begin_wait();
    key_polling_.other_wait();
    const std::int64_t deadline_us = now_us() + static_cast<std::int64_t>(ms < 0 ? 0 : ms) * 1000;
    const auto bytes_in = [this] {
        std::uint64_t count = 0;
        for (const auto& uart : com) count += uart->bytes_received();
        return count;
    };
    std::uint64_t counted = bytes_in();
    std::int64_t quiet_since_us = now_us();
    for (;;) {
        const std::int64_t now = now_us();
        if (now >= deadline_us) return;
        if (const std::uint64_t count = bytes_in(); count != counted) {
            counted = count;
            quiet_since_us = now;
        }
        const bool in = arrived();
        if (in && now - quiet_since_us >= quiet_after_reply_us) return;
        pump(in ? std::min(deadline_us, quiet_since_us + quiet_after_reply_us) : deadline_us, Until::interrupt);
    }
}

bool Machine::key_pressed() { return key_test(true); }

bool Machine::key_typed() { return key_test(false); }

bool Machine::key_test(bool hidden_screen_stops)
{
    begin_wait();
    wait_for_host(now_us());  // a key typed meanwhile is seen at once
    pump(now_us(), Until::deadline);
    // An idle program sleeps until something happens (pc/key_polling.h).
    if (!keyboard.key_waiting() && key_polling_.may_sleep(work_mark()))
        pump(next_wake_us().value_or(-1), Until::key_or_interrupt);
    key_polling_.key_test_done(keyboard.key_waiting(), work_mark());
    return keyboard.key_waiting() ||
           (hidden_screen_stops && key_polling_.stopped_by_hidden_screen(bytes_sent(), terminal_.get()));
}

std::uint64_t Machine::bytes_sent() const
{
    std::uint64_t count = 0;
    for (const auto& uart : com) count += uart->bytes_sent();
    return count;
}

bool Machine::wait_for_key_or_interrupt()
{
    begin_wait();
    key_polling_.other_wait();
    if (!keyboard.key_waiting()) pump(-1, Until::key_or_interrupt);
    key_polling_.key_waited(bytes_sent());
    return keyboard.key_waiting();
}

std::uint8_t Machine::read_key()
{
    begin_wait();
    key_polling_.other_wait();
    if (!keyboard.key_waiting()) pump(-1, Until::key);
    key_polling_.key_waited(bytes_sent());
    return keyboard.take();
}

WorkMark Machine::work_mark() const
{
    return {video.cell_changes(), console.cursor_column(), console.cursor_row()};
}

Machine::Seen Machine::seen() const
{
    return {work_mark(), outward_actions_};
}

void Machine::begin_wait()
{
    // A program that did something seen after a wait that only ticks ended
    // acts on the ticks: they must come at their moments.
    if (woken_by_ticks_alone_ && seen() != *woken_by_ticks_alone_) timer.ticks_answered();
    woken_by_ticks_alone_.reset();
}

std::size_t Machine::read_line(char* line, std::size_t max_length, void (*before_each_key)())
{
    std::size_t length = 0;
    for (;;) {
        if (before_each_key) before_each_key();
        const std::uint8_t key = read_key();
        if (key == 0) {
            read_key();  // a function or cursor key: its scan code is not text
        } else if (key == 13) {
            console.write("\r\n");
            return length;
        } else if (key == 8 || key == 0x7F) {  // Backspace, Ctrl-Backspace (Ctrl-H on most terminals)
            if (length > 0) {
                --length;
                console.write("\b \b");
            }
        } else if (key >= 32 && length < max_length) {
            line[length++] = static_cast<char>(key);
            console.write_char(key);
        }
    }
}

void Machine::pump(std::int64_t deadline_us, Until until)
{
    const std::int64_t started_us = now_us();
    const std::uint64_t interrupts_before = interrupts_taken_;
    const std::uint64_t ticks_before = timer.ticks_served();
    const bool until_key = until == Until::key || until == Until::key_or_interrupt;
    const bool until_interrupt = until == Until::key_or_interrupt || until == Until::interrupt;
    for (;;) {
        check_termination();
        run_due_events();
        deliver_interrupts();
        if (until_key && keyboard.key_waiting()) return;
        if (until_interrupt && interrupts_taken_ != interrupts_before) {
            if (interrupts_taken_ - interrupts_before == timer.ticks_served() - ticks_before) woken_by_ticks_alone_ = seen();
            return;
        }
        if (deadline_us >= 0 && now_us() >= deadline_us) return;
        if (until_key && on_input_wait) {
            on_input_wait();
            if (keyboard.key_waiting() || (until_interrupt && interrupts_taken_ != interrupts_before)) continue;
        } else if (until_key && clock_->is_virtual() && now_us() - started_us > virtual_key_wait_limit_us) {
            throw std::logic_error("the program waited an hour of virtual time for a key that nobody typed");
        }
        refresh();

        std::int64_t wake_us = deadline_us;
        if (const auto next = next_wake_us(); next && (wake_us < 0 || *next < wake_us)) wake_us = *next;
        wait_for_host(wake_us);
    }
}

void Machine::wait_for_host(std::int64_t wake_us)
{
    std::array<pollfd, 4 + NetListener::max_poll_fds> fds{};
    std::array<SerialBackend*, fds.size()> serial_of{};
    std::size_t count = 0;
    if (const int fd = termination_signals::pipe_fd(); handle_termination_signals_ && fd >= 0) fds[count++] = {fd, POLLIN, 0};
    const std::size_t terminal_slot = count;
    if (terminal_ && terminal_->input_fd() >= 0) fds[count++] = {terminal_->input_fd(), POLLIN, 0};
    const bool terminal_polled = count > terminal_slot;
    for (auto& uart : com) {
        if (uart->activated() && uart->backend().poll_fd() >= 0) {
            serial_of[count] = &uart->backend();
            fds[count++] = {uart->backend().poll_fd(), POLLIN, 0};
        }
    }
    const std::size_t net_first = count;
    if (net) count += net->poll_fds(std::span(fds).subspan(count));

    if (wake_us < 0 || wake_us > now_us()) ++sleeps_;
    if (clock_->wait(std::span(fds.data(), count), wake_us) <= 0) return;
    // The ticks that fell due while the machine slept come before what woke it.
    run_due_events();
    if (net && net->on_poll(std::span(fds).subspan(net_first, count - net_first))) {
        pic.raise(net_line);
        deliver_interrupts();
    }
    for (std::size_t i = 0; i < net_first; ++i) {
        if (!fds[i].revents) continue;
        if (serial_of[i])
            serial_of[i]->on_readable();  // each byte arrives through its controller
        else if (terminal_polled && i == terminal_slot)
            read_terminal();
    }
}

void Machine::run_due_events()
{
    while (scheduler.run_one_due(now_us())) {
        deliver_interrupts();
        timer.hold_unserved_tick();
    }
}

std::optional<std::int64_t> Machine::next_wake_us() const
{
    // While a network client is there, a tick handler may answer it (the
    // rig-control bridge gives up a change from the tick): every tick on time.
    const auto client = [this] {
        for (int place = 1; net && place <= NetListener::places; ++place)
            if (net->connection(place) != 0) return true;
        return false;
    };
    return timer.next_wake_us(client());
}

void Machine::read_terminal()
{
    TerminalInput input = terminal_->read_input();
    if (input.break_requested && break_ends_program_) {
        std::erase(input.keys, ctrl_c_key);  // the break, no key
        request_termination(SIGINT);
    }
    const bool delivering = !typed_ahead_.empty();
    typed_ahead_.insert(typed_ahead_.end(), input.keys.begin(), input.keys.end());
    if (!delivering && !typed_ahead_.empty()) deliver_typed_key();
    if (input.keys_refused) bell();
    if (input.hung_up) request_termination(SIGHUP);
}

void Machine::deliver_typed_key()
{
    keyboard.type(typed_ahead_.front());
    typed_ahead_.pop_front();
    if (!typed_ahead_.empty()) scheduler.at(now_us() + key_interval_us, [this] { deliver_typed_key(); });
}

void Machine::request_termination(int sig)
{
    if (sig == SIGHUP) {
        if (hung_up_) return;
        hung_up_ = true;
    }
    pending_termination_signal_ = sig;
}

void Machine::check_termination()
{
    if (handle_termination_signals_)
        if (const int sig = termination_signals::take()) request_termination(sig);
    if (const int sig = pending_termination_signal_) {
        pending_termination_signal_ = 0;
        throw Halt{128 + sig, sig};
    }
}

// ---------------------------------------------------------------- serial ports

void Machine::look_for_serial_device(std::uint16_t base)
{
    for (std::size_t i = 0; i < com.size(); ++i)
        if (com_bases[i] == base && com[i]->activated()) com[i]->backend().look_for_device();
}

// ---------------------------------------------------------------- interrupts

void Machine::enable_interrupts()
{
    interrupts_enabled_ = true;
    deliver_interrupts();
}

void Machine::deliver_interrupts()
{
    while (interrupts_enabled_) {
        const auto line = pic.acknowledge();
        if (!line) return;
        ++interrupts_taken_;
        key_polling_.interrupt_taken(*line == timer_line);
        run_interrupt(Pic8259::vector_base + *line);
    }
}

void Machine::run_interrupt(int vector)
{
    const bool flag = interrupts_enabled_;
    interrupts_enabled_ = false;
    if (const InterruptHandler handler = vectors.get(vector)) handler();
    interrupts_enabled_ = flag;
}

void Machine::bios_timer_interrupt()
{
    current().serve_timer_tick();
}

void Machine::serve_timer_tick()
{
    timer.begin_serving(now_us());
    bios.tick_count = bios_tick_count_at(zone_.time_of_day_us(universal_time_us()));
    const Seen before = seen();
    const std::uint64_t stores_before = video.stores();
    run_interrupt(user_tick_vector);
    pic.write(0, Pic8259::end_of_interrupt);
    const Seen after = seen();
    // A redraw counts as one even when it wrote what the screen showed (the
    // clock's second can stay the same over two redraws): the pattern is when
    // the tick draws.
    const bool drew = video.stores() != stores_before || after.work != before.work;
    timer.end_serving(drew, after.outward_actions != before.outward_actions);
}

// ---------------------------------------------------------------- memory

std::uint8_t Machine::peek_byte(std::uint16_t segment, std::uint16_t offset) const
{
    if (segment == bios_data_segment) return bios.read_byte(offset);
    if (segment == video.segment()) {
        const std::uint16_t word = video.word_at(offset & ~1u);
        return static_cast<std::uint8_t>(offset & 1 ? word >> 8 : word & 0xFF);
    }
    return 0xFF;
}

void Machine::poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word)
{
    if (segment == video.segment()) video.store_word(offset, word);
}

std::string_view Machine::param_str(int n) const
{
    if (n < 1 || n > param_count()) return {};
    return arguments_[static_cast<std::size_t>(n - 1)];
}

void Machine::halt(int exit_code)
{
    throw Halt{exit_code, 0};
}

void Machine::write_error_line(std::string_view text)
{
    count_outward_action();
    if (line_output_) line_output_->flush();
    if (!standard_error_) return;
    std::string line;
    for (const char c : text) append_cp437_as_utf8(line, static_cast<std::uint8_t>(c));
    line += '\n';
    standard_error_(line);
}

// ---------------------------------------------------------------- screen and ending

void Machine::refresh()
{
    if (line_output_) line_output_->flush();
    if (!terminal_) return;
    // The same cells and cursor on a terminal of the same size: nothing to show.
    const bool cursor_moved = image_.cursor_column != console.cursor_column() || image_.cursor_row != console.cursor_row();
    if (!video.changed() && !cursor_moved && !terminal_->size_changed()) return;
    if (video.changed()) video.copy_to(image_);
    image_.cursor_column = console.cursor_column();
    image_.cursor_row = console.cursor_row();
    terminal_->present(image_);
}

void Machine::bell()
{
    count_outward_action();
    if (terminal_ && speaker.mode() == SoundMode::bell) terminal_->bell();
}

void Machine::release_devices()
{
    if (line_output_) line_output_->flush();
    for (auto& uart : com)
        if (uart) uart->backend().release();
    if (net) net->close_all();
    if (terminal_) terminal_->restore();
}

void Machine::note_unreadable_file(std::string_view name, std::string_view reason)
{
    const std::string prefix = "cannot read " + std::string(name) + ":";
    for (const std::string& noted : unreadable_files_)
        if (noted.starts_with(prefix)) return;
    unreadable_files_.push_back(prefix + " " + std::string(reason) + ".");
}

std::vector<std::string> Machine::device_problems() const
{
    std::vector<std::string> problems;
    if (trace_ && !trace_->problem().empty()) problems.push_back(trace_->problem());
    for (const auto& uart : com)
        if (auto p = uart->backend().problem(); !p.empty()) problems.push_back(std::move(p));
    return problems;
}

}  // namespace pc
