// A small PC for tests: a machine with the virtual clock, no terminal but a
// headless one, and the simulated radio, the simulated TNC or nothing behind
// COM1 and COM2; plus the system's shared state put back to its built-in
// values.
//
// Keys are scripted: the machine takes the next scripted key whenever the
// program waits for one, and a program that waits for a key after the
// script has run out is stopped by ScriptEnded, which the test catches
// (run_until_keys_run_out) to look at the screen and the wire.  A pause in
// the script lets the program run on its own for a while before the next
// key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "pc/machine.h"
#include "pc/terminal/terminal_headless.h"
#include "sim/ft767.h"
#include "sim/tnc.h"
#include "tests/support/cat_commands.h"

namespace test {

// Text expected on the screen: where it starts, in 1-based screen columns
// and rows, and the attribute every one of its cells has.
struct Cell {
    int col, row;
    std::string text;
    std::uint8_t attribute;
};

struct ScriptEnded {};

// What is behind a port: nothing, a simulator, or a tty path that is not
// there (the port then has a device problem to tell).
enum class Peer { nothing, radio, tnc, missing_device };

constexpr const char* missing_device_path = "/nonexistent/kova-test-device";

struct PcOptions {
    Peer com1 = Peer::radio;
    Peer com2 = Peer::nothing;
    std::vector<std::string> arguments{};
    bool monochrome = false;
    int hours = 12, minutes = 0, seconds = 0;  // local time of day at start
    std::int64_t uptime_us = 0;  // how long the host has been running at start
    bool line_output = false;  // a line-output program: its console text is kept as its standard output
    bool rig_bridge = false;   // a network listener on 127.0.0.1, on a free port (HeadlessPc::bridge_port)
    // The headless terminal, which keeps each picture the machine presents;
    // without it nothing is presented, which is faster when only the cells
    // in video memory are read.
    bool terminal = true;
    bool prompt_reply_waits = false;  // KOVA_CAT=prompt
    // The orderly termination signals handled as the programs handle them:
    // a test raises one (std::raise) to end the program in the middle of
    // something.  Put back to their default actions when the PC goes.
    bool termination_signals = false;
    bool every_tick_on_time = false;  // no timer tick waits for a later wake-up
};

// One byte on a serial line, as a wire log keeps it.
struct WireByte {
    std::int64_t time_us;
    int port;  // 1 or 2
    bool outgoing;
    std::uint8_t value;
};

class HeadlessPc {
public:
    explicit HeadlessPc(PcOptions options = {});
    ~HeadlessPc();
    HeadlessPc(const HeadlessPc&) = delete;
    HeadlessPc& operator=(const HeadlessPc&) = delete;

    pc::Machine& machine() { return *machine_; }
    pc::VirtualClock& clock() { return *clock_; }
    pc::HeadlessTerminal& terminal();
    // The simulated radio and the simulated TNC, on whichever port they are.
    sim::Ft767& radio();
    sim::Tnc& tnc();
    // The port the network listener took.
    int bridge_port() const { return machine_->net ? machine_->net->port() : 0; }

    // Keys for the program, taken one at a time when it waits for a key.
    void type(const std::string& text);
    void press(pc::KeyPair key) { script_.push_back(key); }
    void press_function_key(int n) { press({0, static_cast<std::uint8_t>(0x3A + n)}); }
    void press_enter() { press({13, 0x1C}); }
    // The next key comes when the program has waited this long for it.
    void pause_ms(int ms) { script_.push_back(Pause{static_cast<std::int64_t>(ms) * 1000, std::nullopt}); }
    // The terminal made COLUMNS x ROWS `ms` of virtual time from now,
    // whatever the program is doing then.
    void resize_terminal_at(int ms, int columns, int rows);

    // Runs `program` until it ends or waits for a key after the script has
    // run out; returns whether it ended by itself.
    bool run_until_keys_run_out(const std::function<void()>& program);
    // Runs `program` as the runner does: until it halts (or returns: status
    // 0) or a termination signal ends it, then the exit procedures and the
    // release of the devices.  Returns the exit status (128 + the signal).
    int run_to_exit(const std::function<void()>& program);

    // What a line-output program wrote on its standard output so far, and
    // every diagnostic line on the standard error device.
    const std::string& standard_output() const { return standard_output_; }
    const std::string& standard_error() const { return standard_error_; }
    // Both, in the order they were written: what a terminal showing both receives.
    const std::string& both_outputs() const { return both_outputs_; }

    // The screen, in 1-based screen columns and rows.
    std::string text(int col, int row, int length) const;
    std::uint8_t character(int col, int row) const;
    std::uint8_t attribute(int col, int row) const;
    std::string row_text(int row) const { return text(1, row, 80); }
    pc::ScreenImage screen_now() const;
    // The cells of `screen` from (col, row) hold `text`, every one in
    // `attribute`; a text may run on into the next row.
    static ::testing::AssertionResult shows(const pc::ScreenImage& screen, int col, int row, std::string_view text, std::uint8_t attribute);
    // Every one of `cells`, the failure naming each that is not there.
    static ::testing::AssertionResult shows(const pc::ScreenImage& screen, std::span<const Cell> cells);
    // The same on the screen now.
    ::testing::AssertionResult shows(int col, int row, std::string_view text, std::uint8_t attribute) const
    {
        return shows(screen_now(), col, row, text, attribute);
    }
    ::testing::AssertionResult shows(std::span<const Cell> cells) const { return shows(screen_now(), cells); }
    // Every cell of the screen set to one character and attribute.
    void fill_screen(std::uint8_t ch, std::uint8_t attribute);

    // The screen as it was each time the program waited for a key.
    const std::vector<pc::ScreenImage>& screens_at_key_waits() const { return screens_at_key_waits_; }
    static std::string text_of(const pc::ScreenImage& screen, int col, int row, int length);

    // Every value the cells (col, row, length) take, sampled each millisecond
    // of virtual time from now on, consecutive repeats left out.
    const std::vector<std::string>& watch(int col, int row, int length);

    // Every byte on the serial lines since the start (or the last clear).
    const std::vector<WireByte>& wire() const { return wire_; }
    std::vector<std::uint8_t> sent(int port = 1) const;
    std::vector<std::uint8_t> received(int port = 1) const;
    // The bytes on a port's line in the order they went, without their
    // times: "> 00" for a byte sent, "< 00" for one received.
    std::vector<std::string> traffic(int port = 1) const;
    // The 5-byte command blocks sent on a port, acknowledges left out.
    std::vector<std::vector<std::uint8_t>> commands_sent(int port = 1) const;
    // The reply length each acknowledged command asked for, read from the
    // wait after its acknowledge (RICD ms, then 15 ms per reply byte) up to
    // the next byte sent; the last acknowledge, with nothing after it, is
    // left out.
    std::vector<int> reply_lengths_asked(int port = 1) const;
    void clear_wire() { wire_.clear(); }
    // Called for each byte as it goes into the wire log: a test can act on
    // the line at an exact moment (make the radio misbehave for one command).
    std::function<void(const WireByte&)> on_wire_byte;

    // A termination signal at an exact moment (PcOptions::termination_signals):
    // `sig` is raised as the echo of `command` comes in on port 1 for the
    // `nth` time, counted from the moment of the signal before (or from the
    // start).  Each call adds one such moment, after those added before.
    void raise_at_echo(const Bytes& command, int nth, int sig);
    // Where the wire log stood as each of those signals was raised.
    const std::vector<std::size_t>& signal_marks() const { return signal_marks_; }
    // The blocks sent on port 1 from wire position `mark` on (acknowledges
    // included): what the program sent after a signal.
    std::vector<Bytes> blocks_sent_since(std::size_t mark) const;

private:
    pc::VirtualClock* clock_ = nullptr;
    pc::HeadlessTerminal* terminal_ = nullptr;
    bool termination_signals_ = false;
    struct Pause {
        std::int64_t length_us;
        std::optional<std::int64_t> until_us;  // set when the program first waits in it
    };

    sim::Ft767* radio_ = nullptr;
    sim::Tnc* tnc_ = nullptr;
    std::string standard_output_, standard_error_, both_outputs_;
    std::unique_ptr<pc::Machine> machine_;
    std::deque<std::variant<pc::KeyPair, Pause>> script_;
    std::vector<WireByte> wire_;
    std::vector<pc::ScreenImage> screens_at_key_waits_;
    std::deque<std::vector<std::string>> watched_;
    struct EchoSignal {
        Bytes command;
        int nth, sig;
    };
    std::deque<EchoSignal> echo_signals_;
    int echoes_counted_ = 0;
    Bytes last_sent_, received_since_sent_;  // port 1's last block out, and what came in after it
    std::vector<std::size_t> signal_marks_;
    void count_echo(const WireByte& byte);

    void sample(std::size_t watch, int col, int row, int length);
    void next_key();
};

// The 5-byte blocks sent on a line, in order.
std::vector<std::vector<std::uint8_t>> blocks_of(const std::vector<std::uint8_t>& bytes);

}  // namespace test
