// The simulated FT-767GX transceiver as its CAT port sees it.
//
// The model speaks only the wire protocol and never reads a clock: every byte
// it hears comes with the time it was fully received, and every byte it sends
// goes out with the time it starts on the wire.  So the same model runs in
// real time behind a pseudo-terminal and on the virtual clock of the tests.
//
// The link, per 5-byte block (4 parameter bytes, then the instruction):
//
//     heard                       radio does                        sends
//     a command block             keeps it pending (replaces any)   echo of the 5 bytes
//     00 00 00 00 0B, pending     carries the pending one out       n status bytes
//     00 00 00 00 0B, none        nothing                           nothing
//     a partial block, then a     drops the partial block           -
//       gap of block_timeout_us
//
// The n status bytes are the tail of the 86-byte status record, last record
// position first: positions 86, 85, ..., 87 - n.  n depends on the command
// (answer_length).  With CAT off only CAT on/off and CHECK are obeyed; the
// other commands are still echoed and answered, but change nothing.
//
// Simplifications, chosen for a coherent small model:
// - The operating channel is VFO A, VFO B or the selected memory (memory
//   recall).  Steps, band jumps, set frequency, mode and tone act on it; in
//   memory recall they change that memory itself.  The "current VFO" of the
//   memory commands is VFO B while VFO B operates, else VFO A.
// - The clarifier block holds the channel the clarifier was switched on at
//   (its reference); clarifier clear zeroes that block and switches the
//   clarifier off.
// - Transmit is inhibited (flag bit 2) while the operating frequency lies
//   outside the amateur bands (the band table in ft767.cpp), whatever the
//   coverage mode.  PTT always reads receive.
// - Band up/down jump to the bottom edge of the next/previous amateur band,
//   wrapping round, in ham and general coverage alike.
// - A frequency, step or tone with a digit that is not decimal, and a tone
//   that is not in the tone table, change nothing.
// - Only the exact block 00 00 00 00 0B acknowledges; a block with the
//   instruction 0B and other parameters is an unknown command.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/line_settings.h"
#include "sim/peer.h"

namespace sim {

// The CAT line: 4800 baud, 8 data bits, no parity, 2 stop bits.
inline constexpr LineSettings radio_line{4800, 8, 'N', 2};

// Start bit, 8 data bits, 2 stop bits: 11 bit times a byte.
inline constexpr std::int64_t byte_time_us = line_byte_time_us(radio_line);
// From the last byte of a block heard to the first byte of the echo or the
// answer (the real radio takes 5 to 20 ms).
inline constexpr std::int64_t turnaround_us = 8'000;
// A partial block whose next byte takes longer than this is dropped, so the
// computer's retry after a lost byte starts a fresh block.
inline constexpr std::int64_t block_timeout_us = 200'000;

inline constexpr std::size_t block_size = 5;
inline constexpr std::size_t status_size = 86;
inline constexpr std::size_t memory_count = 10;

using CommandBlock = std::array<std::uint8_t, block_size>;
// Record positions 1..86 at indexes 0..85.
using StatusBlock = std::array<std::uint8_t, status_size>;

inline constexpr CommandBlock acknowledge{0x00, 0x00, 0x00, 0x00, 0x0B};

// Bits of the flag byte (record position 1).
namespace flag {
inline constexpr std::uint8_t transmit = 0x01;
inline constexpr std::uint8_t general_coverage = 0x02;
inline constexpr std::uint8_t transmit_inhibited = 0x04;
inline constexpr std::uint8_t split = 0x08;
inline constexpr std::uint8_t vfo_b = 0x10;
inline constexpr std::uint8_t memory_recall = 0x20;
inline constexpr std::uint8_t clarifier = 0x40;
inline constexpr std::uint8_t cat_active = 0x80;
}  // namespace flag

// First record positions (1-based) of the fields.
namespace record {
inline constexpr std::size_t flags = 1;
inline constexpr std::size_t operating = 2;
inline constexpr std::size_t memory_number = 8;
inline constexpr std::size_t clarifier = 9;
inline constexpr std::size_t vfo_a = 15;
inline constexpr std::size_t vfo_b = 21;
inline constexpr std::size_t memory_0 = 27;
inline constexpr std::size_t memory(std::size_t m) { return memory_0 + 6 * m; }
}  // namespace record

enum class Mode : std::uint8_t { lsb, usb, cw, am, fm, fsk };
inline constexpr std::size_t mode_count = 6;

std::string_view mode_name(Mode mode);  // "LSB", "USB", "CW", "AM", "FM", "FSK"
std::optional<Mode> mode_from_name(std::string_view name);

// Tone codes 21..62; 21..29 are the high-Q tones.  Any other code is no tone.
inline constexpr std::uint8_t no_tone = 0;
inline constexpr std::uint8_t first_tone_code = 21;
inline constexpr std::uint8_t last_high_q_code = 29;
inline constexpr std::uint8_t last_tone_code = 62;
// The tone frequency of a code in tenths of a hertz, 0 for no tone.
int tone_tenths_hz(std::uint8_t code);

// The highest frequency eight BCD digits hold: 999.99999 MHz.
inline constexpr std::uint32_t max_freq_10hz = 99'999'999;

struct Channel {
    std::uint32_t freq_10hz = 0;  // 14.25000 MHz is 1'425'000
    Mode mode = Mode::lsb;
    std::uint8_t tone_code = no_tone;
    bool operator==(const Channel&) const = default;
};

enum class Operating : std::uint8_t { vfo_a, vfo_b, memory };

struct RadioState {
    Channel vfo_a;
    Channel vfo_b;
    std::array<Channel, memory_count> memories;
    Channel clarifier;               // the clarifier's reference channel
    Operating operating = Operating::vfo_a;
    std::uint8_t memory_number = 0;  // the selected memory, 0..9
    bool clarifier_on = false;
    bool split = false;
    bool general_coverage = false;
    bool cat_on = false;
    bool operator==(const RadioState&) const = default;
};

// A plausible station: VFO A 14.25000 USB, VFO B 7.05000 LSB, memories on
// well-known calling frequencies, memory 0 selected, VFO A operating, CAT off.
RadioState default_radio_state();

// The channel the radio works on: a VFO, or the selected memory in recall.
Channel& operating_channel(RadioState& state);
const Channel& operating_channel(const RadioState& state);

// Misbehaviour for tests; each independent of the others.
struct Faults {
    bool silent = false;                      // hears nothing, sends nothing
    std::optional<std::size_t> echo_bytes;    // echoes only the first k bytes of a block
    // On a command's first try, byte 1-5 of its echo altered (a retry of the
    // same block is echoed right).
    std::optional<std::size_t> wrong_echo_byte;
    std::optional<std::size_t> answer_bytes;  // sends at most m of the n status bytes
    // A noisy line: a stray byte goes out ahead of the radio's blocks n, 2n,
    // 3n, ... (echoes and answers counted together; n > 0).
    std::optional<std::size_t> noise_every;
    std::optional<std::int64_t> echo_delay_us;  // echoes a block this long after it, not turnaround_us
};
// What the noise puts on the line.
inline constexpr std::uint8_t stray_byte = 0xFF;

// How many status bytes the radio answers a command with: 5, 8, 26 or 86.
std::size_t answer_length(const CommandBlock& command);
// A short name of the command for logs ("set frequency", "unknown").
std::string_view command_name(const CommandBlock& command);

class Ft767 final : public Peer {
public:
    explicit Ft767(const RadioState& initial = default_radio_state());

    const LineSettings& own_line() const override { return radio_line; }

    // The radio heard one byte, fully received at time_us (times never go
    // back).  Returns the bytes it starts sending in answer, each with the
    // time it starts on the wire: paced byte_time_us apart, after anything it
    // is still sending.
    std::vector<TimedByte> hear(std::uint8_t byte, std::int64_t time_us) override;

    // The computer side's line settings.  Bytes heard at any other settings
    // than radio_line are noise the radio cannot decode: ignored.
    void set_line(const LineSettings& line) override { line_ = line; }

    RadioState& state() { return state_; }
    const RadioState& state() const { return state_; }
    Faults& faults() { return faults_; }

    // The status record now, positions 1..86.
    StatusBlock status_block() const;

    // The front panel: what an operator does at the radio itself, with no
    // CAT traffic, on the channel it works on.  While CAT is on the panel is
    // locked, as the real radio's is: each returns false and changes nothing.
    bool turn_dial(std::int64_t steps_10hz);        // the main dial, 10 Hz a step
    bool key_in_frequency(std::uint32_t freq_10hz);  // refused above max_freq_10hz
    bool press_mode(Mode mode);
    bool press_operating(Operating operating);       // VFO A, VFO B or memory recall
    bool choose_memory(std::uint8_t memory);         // refused above 9
    bool press_split();

    // Commands carried out on an acknowledge so far, and the last of them
    // with whether it was obeyed (false: CAT was off).  For the program's log.
    std::uint64_t carried_out_count() const { return carried_out_count_; }
    const CommandBlock& last_carried_out() const { return last_carried_out_; }
    bool last_obeyed() const { return last_obeyed_; }

private:
    std::vector<TimedByte> send(std::vector<std::uint8_t> bytes, std::int64_t from_us);
    std::vector<std::uint8_t> carry_out(const CommandBlock& command);
    std::vector<std::uint8_t> echo_of(const CommandBlock& command, bool retry) const;

    RadioState state_;
    Faults faults_;
    LineSettings line_ = radio_line;

    std::vector<std::uint8_t> partial_;  // bytes of the block being heard
    std::int64_t last_heard_us_ = 0;
    std::optional<CommandBlock> pending_;
    std::int64_t transmitter_free_us_ = 0;  // end of the last byte sent
    std::uint64_t blocks_sent_ = 0;         // echoes and answers, for the noise

    std::uint64_t carried_out_count_ = 0;
    CommandBlock last_carried_out_{};
    bool last_obeyed_ = false;
};

}  // namespace sim
