#include "tests/support/headless_pc.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "pc/host/termination_signals.h"
#include "pc/program.h"
#include "pc/serial/serial_sim_line.h"
#include "pc/serial/serial_tty.h"
#include "tests/support/cat_commands.h"

namespace test {

HeadlessPc::HeadlessPc(PcOptions options)
{
    pc::MachineSetup setup;
    auto clock = std::make_unique<pc::VirtualClock>(options.uptime_us);
    clock->set_time_of_day(options.hours, options.minutes, options.seconds);
    clock_ = clock.get();
    setup.clock = std::move(clock);
    if (options.terminal) {
        auto terminal = std::make_unique<pc::HeadlessTerminal>();
        terminal_ = terminal.get();
        setup.terminal = std::move(terminal);
    }
    setup.monochrome = options.monochrome;
    setup.sound = pc::SoundMode::off;
    setup.arguments = options.arguments;
    setup.prompt_reply_waits = options.prompt_reply_waits;
    setup.handle_termination_signals = termination_signals_ = options.termination_signals;
    setup.every_tick_on_time = options.every_tick_on_time;
    if (options.line_output) {
        setup.standard_output = [this](std::string_view text) {
            standard_output_ += text;
            both_outputs_ += text;
        };
    }
    setup.standard_error = [this](std::string_view text) {
        standard_error_ += text;
        both_outputs_ += text;
    };
    const Peer peers[2] = {options.com1, options.com2};
    for (std::size_t i = 0; i < 2; ++i) {
        std::unique_ptr<sim::Peer> peer;
        if (peers[i] == Peer::radio) {
            auto radio = std::make_unique<sim::Ft767>();
            radio_ = radio.get();
            peer = std::move(radio);
        } else if (peers[i] == Peer::tnc) {
            auto tnc = std::make_unique<sim::Tnc>();
            tnc_ = tnc.get();
            peer = std::move(tnc);
        }
        if (peer) setup.serial[i] = std::make_unique<pc::SimulatedLine>(std::move(peer));
        const std::string port = "COM" + std::to_string(i + 1);
        if (peers[i] == Peer::missing_device) setup.serial[i] = std::make_unique<pc::SerialTty>(missing_device_path, port, "KOVA_" + port);
    }
    if (options.rig_bridge) {
        auto opening = pc::NetListener::open("127.0.0.1", 0);
        if (!opening.listener) throw std::runtime_error(opening.error);
        setup.net_listener = std::move(opening.listener);
    }
    machine_ = std::make_unique<pc::Machine>(std::move(setup));
    for (int port = 1; port <= 2; ++port) {
        machine_->com[static_cast<std::size_t>(port - 1)]->set_observer([this, port](bool outgoing, std::uint8_t byte) {
            wire_.push_back({machine_->now_us(), port, outgoing, byte});
            count_echo(wire_.back());
            if (on_wire_byte) on_wire_byte(wire_.back());
        });
    }
    machine_->on_input_wait = [this] { next_key(); };
}

HeadlessPc::~HeadlessPc()
{
    if (!termination_signals_) return;
    pc::termination_signals::restore_default_actions();
    pc::termination_signals::take();  // nothing is left for the next PC
}

void HeadlessPc::next_key()
{
    // A pause at the front lets the program run on until it is over.
    while (!script_.empty() && std::holds_alternative<Pause>(script_.front())) {
        Pause& pause = std::get<Pause>(script_.front());
        if (!pause.until_us) {
            // The key comes at its time, as a key the host brings wakes the machine.
            pause.until_us = machine_->now_us() + pause.length_us;
            machine_->scheduler.at(*pause.until_us, [] {});
        }
        if (machine_->now_us() < *pause.until_us) return;
        script_.pop_front();
    }
    pc::ScreenImage screen;
    screen.words = machine_->video.cells();
    screens_at_key_waits_.push_back(screen);
    if (script_.empty()) throw ScriptEnded{};
    machine_->keyboard.type(std::get<pc::KeyPair>(script_.front()));
    script_.pop_front();
}

sim::Ft767& HeadlessPc::radio()
{
    if (!radio_) throw std::logic_error("no simulated radio on either port");
    return *radio_;
}

pc::HeadlessTerminal& HeadlessPc::terminal()
{
    if (!terminal_) throw std::logic_error("this PC has no terminal");
    return *terminal_;
}

sim::Tnc& HeadlessPc::tnc()
{
    if (!tnc_) throw std::logic_error("no simulated TNC on either port");
    return *tnc_;
}

void HeadlessPc::resize_terminal_at(int ms, int columns, int rows)
{
    machine_->scheduler.at(machine_->now_us() + ms * 1000LL, [this, columns, rows] { terminal().resize(columns, rows); });
}

void HeadlessPc::type(const std::string& text)
{
    for (char c : text) press({static_cast<std::uint8_t>(c), 0});
}

bool HeadlessPc::run_until_keys_run_out(const std::function<void()>& program)
{
    try {
        program();
    } catch (const ScriptEnded&) {
        return false;
    }
    return true;
}

int HeadlessPc::run_to_exit(const std::function<void()>& program)
{
    pc::Halt end;
    try {
        program();
    } catch (const pc::Halt& halt) {
        end = halt;
    }
    return pc::finish_program(*machine_, end).exit_code;
}

void HeadlessPc::raise_at_echo(const Bytes& command, int nth, int sig)
{
    echo_signals_.push_back({command, nth, sig});
}

void HeadlessPc::count_echo(const WireByte& byte)
{
    if (byte.port != 1) return;
    // The echo: the first five bytes in after a block out.
    if (byte.outgoing) {
        if (!received_since_sent_.empty() || last_sent_.size() == 5) last_sent_.clear();
        last_sent_.push_back(byte.value);
        received_since_sent_.clear();
        return;
    }
    received_since_sent_.push_back(byte.value);
    if (echo_signals_.empty() || received_since_sent_ != echo_signals_.front().command || last_sent_ != received_since_sent_) return;
    if (++echoes_counted_ < echo_signals_.front().nth) return;
    const int sig = echo_signals_.front().sig;
    echo_signals_.pop_front();
    echoes_counted_ = 0;
    signal_marks_.push_back(wire_.size());
    std::raise(sig);
}

std::vector<Bytes> HeadlessPc::blocks_sent_since(std::size_t mark) const
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = mark; i < wire_.size(); ++i)
        if (wire_[i].port == 1 && wire_[i].outgoing) bytes.push_back(wire_[i].value);
    return blocks_of(bytes);
}

std::uint8_t HeadlessPc::character(int col, int row) const
{
    return machine_->video.character(col - 1, row - 1);
}

std::uint8_t HeadlessPc::attribute(int col, int row) const
{
    return machine_->video.attribute(col - 1, row - 1);
}

pc::ScreenImage HeadlessPc::screen_now() const
{
    pc::ScreenImage screen;
    screen.words = machine_->video.cells();
    return screen;
}

std::string HeadlessPc::text(int col, int row, int length) const
{
    return text_of(screen_now(), col, row, length);
}

std::string HeadlessPc::text_of(const pc::ScreenImage& screen, int col, int row, int length)
{
    std::string s;
    for (int i = 0; i < length; ++i) {
        const int cell = (row - 1) * 80 + (col - 1) + i;
        s += static_cast<char>(screen.character(cell % 80, cell / 80));
    }
    return s;
}

::testing::AssertionResult HeadlessPc::shows(const pc::ScreenImage& screen, int col, int row, std::string_view expected,
                                             std::uint8_t attribute)
{
    const std::string actual = text_of(screen, col, row, static_cast<int>(expected.size()));
    if (actual != expected)
        return ::testing::AssertionFailure() << "at (" << col << "," << row << ") the screen reads \"" << actual << "\", not \"" << expected << "\"";
    for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
        const int cell = (row - 1) * 80 + col - 1 + i;
        const int a = screen.attribute(cell % 80, cell / 80);
        if (a != attribute)
            return ::testing::AssertionFailure() << "cell (" << cell % 80 + 1 << "," << cell / 80 + 1 << ") has attribute " << a << ", not " << int(attribute);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HeadlessPc::shows(const pc::ScreenImage& screen, std::span<const Cell> cells)
{
    std::string failures;
    for (const Cell& c : cells)
        if (const ::testing::AssertionResult one = shows(screen, c.col, c.row, c.text, c.attribute); !one)
            failures += "\n\"" + c.text + "\": " + one.message();
    if (failures.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures;
}

void HeadlessPc::fill_screen(std::uint8_t ch, std::uint8_t attribute)
{
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) machine_->video.put(col, row, ch, attribute);
}

const std::vector<std::string>& HeadlessPc::watch(int col, int row, int length)
{
    watched_.emplace_back();
    sample(watched_.size() - 1, col, row, length);
    return watched_.back();
}

void HeadlessPc::sample(std::size_t watch, int col, int row, int length)
{
    auto& values = watched_[watch];
    const std::string now = text(col, row, length);
    if (values.empty() || values.back() != now) values.push_back(now);
    machine_->scheduler.at(machine_->now_us() + 1000, [this, watch, col, row, length] { sample(watch, col, row, length); });
}

std::vector<std::uint8_t> HeadlessPc::sent(int port) const
{
    std::vector<std::uint8_t> bytes;
    for (const WireByte& b : wire_)
        if (b.port == port && b.outgoing) bytes.push_back(b.value);
    return bytes;
}

std::vector<std::uint8_t> HeadlessPc::received(int port) const
{
    std::vector<std::uint8_t> bytes;
    for (const WireByte& b : wire_)
        if (b.port == port && !b.outgoing) bytes.push_back(b.value);
    return bytes;
}

std::vector<std::string> HeadlessPc::traffic(int port) const
{
    std::vector<std::string> bytes;
    for (const WireByte& b : wire_) {
        if (b.port != port) continue;
        char text[8];
        std::snprintf(text, sizeof text, "%c %02X", b.outgoing ? '>' : '<', b.value);
        bytes.emplace_back(text);
    }
    return bytes;
}

std::vector<std::vector<std::uint8_t>> HeadlessPc::commands_sent(int port) const
{
    std::vector<std::vector<std::uint8_t>> commands;
    for (auto& block : blocks_of(sent(port)))
        if (block != cat::acknowledge) commands.push_back(std::move(block));
    return commands;
}

std::vector<int> HeadlessPc::reply_lengths_asked(int port) const
{
    std::vector<const WireByte*> out;
    for (const WireByte& b : wire_)
        if (b.port == port && b.outgoing) out.push_back(&b);
    std::vector<int> lengths;
    for (std::size_t i = 0; i + 5 < out.size(); i += 5) {
        const bool acknowledge = out[i]->value == 0 && out[i + 1]->value == 0 && out[i + 2]->value == 0 &&
                                 out[i + 3]->value == 0 && out[i + 4]->value == 0x0B;
        if (acknowledge) lengths.push_back(static_cast<int>((out[i + 5]->time_us - out[i + 4]->time_us - 20'000) / 15'000));
    }
    return lengths;
}

std::vector<std::vector<std::uint8_t>> blocks_of(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t i = 0; i + 5 <= bytes.size(); i += 5) blocks.emplace_back(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + 5));
    return blocks;
}

}  // namespace test
