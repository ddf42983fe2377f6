// The simulated FT-767GX: link handling, the command table and the status
// record.  How the link behaves is drawn in ft767.h.
//
// Numbers on the wire are packed BCD, two digits a byte.  In commands they
// travel least significant pair first; in the status record the frequencies
// stand most significant pair first (they too travel least significant pair
// first, because the record goes out last position first).
#include "sim/ft767.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

constexpr std::array<std::string_view, mode_count> mode_names{"LSB", "USB", "CW", "AM", "FM", "FSK"};

// Tone frequencies in tenths of a hertz, for codes 21 to 62.
constexpr std::array<int, last_tone_code - first_tone_code + 1> tone_table{
    // 21..29: the high-Q tones
    915, 885, 854, 825, 797, 770, 747, 719, 670,
    // 30..62
    2503, 2418, 2336, 2257, 2181, 2107, 2035, 1928, 1862, 1799, 1738,
    1679, 1622, 1567, 1514, 1462, 1413, 1365, 1318, 1273, 1230, 1188,
    1148, 1109, 1072, 1035, 1000,  948,  885,  825,  770,  719,  670,
};
static_assert(tone_table.size() == 42);

// The amateur bands, in 10 Hz units: band up/down go to their bottom edges,
// and outside them transmit is inhibited.
struct Band {
    std::uint32_t bottom_10hz;
    std::uint32_t top_10hz;
};
constexpr std::array<Band, 12> amateur_bands{{
    {   180'000,    200'000},  // 160 m
    {   350'000,    400'000},  //  80 m
    {   700'000,    730'000},  //  40 m
    { 1'010'000,  1'015'000},  //  30 m
    { 1'400'000,  1'435'000},  //  20 m
    { 1'806'800,  1'816'800},  //  17 m
    { 2'100'000,  2'145'000},  //  15 m
    { 2'489'000,  2'499'000},  //  12 m
    { 2'800'000,  2'970'000},  //  10 m
    { 5'000'000,  5'400'000},  //   6 m
    {14'400'000, 14'800'000},  //   2 m
    {43'000'000, 45'000'000},  //  70 cm
}};
static_assert(amateur_bands.size() == 12);

// RadioState or const RadioState.
template <typename State>
auto& operating_channel_of(State& state)
{
    switch (state.operating) {
    case Operating::vfo_a: return state.vfo_a;
    case Operating::vfo_b: return state.vfo_b;
    case Operating::memory: break;
    }
    return state.memories.at(state.memory_number);
}

bool in_amateur_band(std::uint32_t freq_10hz)
{
    return std::any_of(amateur_bands.begin(), amateur_bands.end(), [&](const Band& band) {
        return freq_10hz >= band.bottom_10hz && freq_10hz <= band.top_10hz;
    });
}

// The bottom edge of the first band that starts above freq, wrapping round.
std::uint32_t band_above(std::uint32_t freq_10hz)
{
    for (const Band& band : amateur_bands) {
        if (band.bottom_10hz > freq_10hz) return band.bottom_10hz;
    }
    return amateur_bands.front().bottom_10hz;
}

// The bottom edge of the last band that lies wholly below freq, wrapping round.
std::uint32_t band_below(std::uint32_t freq_10hz)
{
    for (auto band = amateur_bands.rbegin(); band != amateur_bands.rend(); ++band) {
        if (band->top_10hz < freq_10hz) return band->bottom_10hz;
    }
    return amateur_bands.back().bottom_10hz;
}

// Packed BCD, least significant pair first; nothing if a digit is not decimal.
std::optional<std::uint32_t> bcd_least_first(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        const unsigned high = bytes[i] >> 4;
        const unsigned low = bytes[i] & 0x0F;
        if (high > 9 || low > 9) return std::nullopt;
        value = value * 100 + high * 10 + low;
    }
    return value;
}

// Four bytes of packed BCD, most significant pair first.
void put_bcd_most_first(std::uint32_t value, std::uint8_t* out)
{
    for (std::size_t i = 4; i-- > 0;) {
        const unsigned pair = value % 100;
        out[i] = static_cast<std::uint8_t>((pair / 10) << 4 | pair % 10);
        value /= 100;
    }
}

void put_channel(StatusBlock& block, std::size_t position, const Channel& channel)
{
    std::uint8_t* at = &block[position - 1];
    put_bcd_most_first(channel.freq_10hz, at);
    at[4] = channel.tone_code;
    at[5] = static_cast<std::uint8_t>(channel.mode);
}

// The VFO the memory commands work with.
Channel& current_vfo(RadioState& s) { return s.operating == Operating::vfo_b ? s.vfo_b : s.vfo_a; }
Channel& selected_memory(RadioState& s) { return s.memories.at(s.memory_number); }

void tune_by(RadioState& s, std::int64_t delta_10hz)
{
    std::uint32_t& freq = operating_channel(s).freq_10hz;
    freq = static_cast<std::uint32_t>(std::clamp<std::int64_t>(freq + delta_10hz, 0, max_freq_10hz));
}

// The step of a programmed step command: bytes 3-4, 10 Hz units.
std::optional<std::uint32_t> step_of(const CommandBlock& c) { return bcd_least_first(&c[2], 2); }

// The code of a tone frequency in its Q group, if the table has it.
std::optional<std::uint8_t> tone_code_of(int tenths_hz, bool high_q)
{
    const std::uint8_t first = high_q ? first_tone_code : last_high_q_code + 1;
    const std::uint8_t last = high_q ? last_high_q_code : last_tone_code;
    for (std::uint8_t code = first; code <= last; ++code) {
        if (tone_tenths_hz(code) == tenths_hz) return code;
    }
    return std::nullopt;
}

// The commands' effects.  Byte 4 of a block (c[3]) is the sub-command or the
// parameter of instructions 00, 09 and 0A; the table below has checked its range.
void nothing(RadioState&, const CommandBlock&) {}
void cat_on(RadioState& s, const CommandBlock&) { s.cat_on = true; }
void cat_off(RadioState& s, const CommandBlock&) { s.cat_on = false; }
void up_10hz(RadioState& s, const CommandBlock&) { tune_by(s, 1); }
void down_10hz(RadioState& s, const CommandBlock&) { tune_by(s, -1); }
void step_up(RadioState& s, const CommandBlock& c)
{
    if (const auto step = step_of(c)) tune_by(s, *step);
}
void step_down(RadioState& s, const CommandBlock& c)
{
    if (const auto step = step_of(c)) tune_by(s, -static_cast<std::int64_t>(*step));
}
void band_up(RadioState& s, const CommandBlock&)
{
    operating_channel(s).freq_10hz = band_above(operating_channel(s).freq_10hz);
}
void band_down(RadioState& s, const CommandBlock&)
{
    operating_channel(s).freq_10hz = band_below(operating_channel(s).freq_10hz);
}
void set_frequency(RadioState& s, const CommandBlock& c)
{
    if (const auto freq = bcd_least_first(&c[0], 4)) operating_channel(s).freq_10hz = *freq;
}
void select(RadioState& s, const CommandBlock& c) { s.operating = static_cast<Operating>(c[3]); }
void memory_channel(RadioState& s, const CommandBlock& c) { s.memory_number = c[3]; }
void set_mode(RadioState& s, const CommandBlock& c) { operating_channel(s).mode = static_cast<Mode>(c[3] - 0x10); }
void ham_bands(RadioState& s, const CommandBlock&) { s.general_coverage = false; }
void general_coverage(RadioState& s, const CommandBlock&) { s.general_coverage = true; }
void split_toggle(RadioState& s, const CommandBlock&) { s.split = !s.split; }
void clarifier_toggle(RadioState& s, const CommandBlock&)
{
    s.clarifier_on = !s.clarifier_on;
    if (s.clarifier_on) s.clarifier = operating_channel(s);
}
void clarifier_clear(RadioState& s, const CommandBlock&)
{
    s.clarifier = Channel{};
    s.clarifier_on = false;
}
void memory_to_vfo(RadioState& s, const CommandBlock&) { current_vfo(s) = selected_memory(s); }
void vfo_to_memory(RadioState& s, const CommandBlock&) { selected_memory(s) = current_vfo(s); }
void swap_vfo_memory(RadioState& s, const CommandBlock&) { std::swap(current_vfo(s), selected_memory(s)); }
void tone_set(RadioState& s, const CommandBlock& c)
{
    const auto tenths_hz = bcd_least_first(&c[2], 2);
    if (!tenths_hz) return;
    if (const auto code = tone_code_of(static_cast<int>(*tenths_hz), c[1] != 0)) {
        operating_channel(s).tone_code = *code;
    }
}

struct CommandEntry {
    std::uint8_t instruction;
    std::uint8_t param_low;  // the range of byte 4 this entry covers
    std::uint8_t param_high;
    std::size_t answer_len;
    bool obeyed_with_cat_off;
    std::string_view name;
    void (*carry_out)(RadioState&, const CommandBlock&);
};

constexpr std::array<CommandEntry, 22> command_table{{
    // instr byte 4 range  n  CAT off  name                   effect
    {0x00, 0x00, 0x00, 86, true,  "CAT on",               cat_on},
    {0x00, 0x01, 0x01, 86, true,  "CAT off",              cat_off},
    {0x01, 0x00, 0xFF, 86, true,  "check",                nothing},
    {0x02, 0x00, 0xFF,  5, false, "up 10 Hz",             up_10hz},
    {0x03, 0x00, 0xFF,  5, false, "down 10 Hz",           down_10hz},
    {0x04, 0x00, 0xFF,  5, false, "programmed step up",   step_up},
    {0x05, 0x00, 0xFF,  5, false, "programmed step down", step_down},
    {0x06, 0x00, 0xFF,  5, false, "band up",              band_up},
    {0x07, 0x00, 0xFF,  5, false, "band down",            band_down},
    {0x08, 0x00, 0xFF,  5, false, "set frequency",        set_frequency},
    {0x09, 0x00, 0x02,  5, false, "select",               select},
    {0x0A, 0x00, 0x09,  8, false, "memory channel",       memory_channel},
    {0x0A, 0x10, 0x15,  8, false, "mode",                 set_mode},
    {0x0A, 0x20, 0x20, 26, false, "ham bands",            ham_bands},
    {0x0A, 0x21, 0x21, 26, false, "general coverage",     general_coverage},
    {0x0A, 0x30, 0x30, 26, false, "split toggle",         split_toggle},
    {0x0A, 0x40, 0x40, 26, false, "clarifier toggle",     clarifier_toggle},
    {0x0A, 0x50, 0x50, 26, false, "memory to VFO",        memory_to_vfo},
    {0x0A, 0x60, 0x60, 86, false, "VFO to memory",        vfo_to_memory},
    {0x0A, 0x70, 0x70, 86, false, "swap VFO and memory",  swap_vfo_memory},
    {0x0A, 0x80, 0x80, 26, false, "clarifier clear",      clarifier_clear},
    {0x0C, 0x00, 0xFF, 26, false, "tone set",             tone_set},
}};
static_assert(command_table.size() == 22);
constexpr CommandEntry unknown_command{0x00, 0x00, 0x00, 5, false, "unknown", nothing};

const CommandEntry& entry_of(const CommandBlock& command)
{
    const std::uint8_t instruction = command[4];
    const std::uint8_t param = command[3];
    for (const CommandEntry& entry : command_table) {
        if (entry.instruction == instruction && param >= entry.param_low && param <= entry.param_high) return entry;
    }
    return unknown_command;
}

}  // namespace

std::string_view mode_name(Mode mode) { return mode_names.at(static_cast<std::size_t>(mode)); }

std::optional<Mode> mode_from_name(std::string_view name)
{
    for (std::size_t i = 0; i < mode_names.size(); ++i) {
        if (mode_names[i] == name) return static_cast<Mode>(i);
    }
    return std::nullopt;
}

int tone_tenths_hz(std::uint8_t code)
{
    if (code < first_tone_code || code > last_tone_code) return 0;
    return tone_table[code - first_tone_code];
}

RadioState default_radio_state()
{
    RadioState s;
    s.vfo_a = {1'425'000, Mode::usb, no_tone};
    s.vfo_b = {705'000, Mode::lsb, no_tone};
    s.memories = {{
        {1'406'000, Mode::cw, no_tone},    // 20 m CW low power calling
        {1'428'500, Mode::usb, no_tone},   // 20 m SSB low power calling
        {2'106'000, Mode::cw, no_tone},    // 15 m CW low power calling
        {2'840'000, Mode::usb, no_tone},   // 10 m SSB calling
        {2'960'000, Mode::fm, no_tone},    // 10 m FM simplex calling
        {5'012'500, Mode::usb, no_tone},   // 6 m SSB calling
        {5'252'500, Mode::fm, no_tone},    // 6 m FM simplex calling
        {14'652'000, Mode::fm, no_tone},   // 2 m FM simplex calling
        {14'694'000, Mode::fm, 56},        // a 2 m repeater output, 100.0 Hz tone
        {44'600'000, Mode::fm, no_tone},   // 70 cm FM simplex calling
    }};
    return s;
}

Channel& operating_channel(RadioState& state) { return operating_channel_of(state); }
const Channel& operating_channel(const RadioState& state) { return operating_channel_of(state); }

std::size_t answer_length(const CommandBlock& command) { return entry_of(command).answer_len; }
std::string_view command_name(const CommandBlock& command) { return entry_of(command).name; }

Ft767::Ft767(const RadioState& initial) : state_(initial) {}

std::vector<TimedByte> Ft767::hear(std::uint8_t byte, std::int64_t time_us)
{
    if (faults_.silent || line_ != radio_line) return {};

    if (!partial_.empty() && time_us - last_heard_us_ > block_timeout_us) partial_.clear();
    partial_.push_back(byte);
    last_heard_us_ = time_us;
    if (partial_.size() < block_size) return {};

    CommandBlock block;
    std::copy(partial_.begin(), partial_.end(), block.begin());
    partial_.clear();

    if (block == acknowledge) {
        if (!pending_) return {};
        const CommandBlock command = *pending_;
        pending_.reset();
        return send(carry_out(command), time_us + turnaround_us);
    }
    const bool retry = pending_ == block;
    pending_ = block;
    return send(echo_of(block, retry), time_us + faults_.echo_delay_us.value_or(turnaround_us));
}

std::vector<std::uint8_t> Ft767::echo_of(const CommandBlock& command, bool retry) const
{
    std::vector<std::uint8_t> echo(command.begin(), command.end());
    const std::size_t wrong = faults_.wrong_echo_byte.value_or(0);
    if (!retry && wrong >= 1 && wrong <= block_size) echo[wrong - 1] ^= 0x01;
    if (faults_.echo_bytes) echo.resize(std::min(*faults_.echo_bytes, block_size));
    return echo;
}

std::vector<std::uint8_t> Ft767::carry_out(const CommandBlock& command)
{
    const CommandEntry& entry = entry_of(command);
    last_obeyed_ = state_.cat_on || entry.obeyed_with_cat_off;
    if (last_obeyed_) entry.carry_out(state_, command);
    last_carried_out_ = command;
    ++carried_out_count_;

    std::size_t n = entry.answer_len;
    if (faults_.answer_bytes) n = std::min(n, *faults_.answer_bytes);
    const StatusBlock record = status_block();
    return std::vector<std::uint8_t>(record.rbegin(), record.rbegin() + static_cast<std::ptrdiff_t>(n));
}

// Bytes sent from from_us on, after anything still on the wire.
std::vector<TimedByte> Ft767::send(std::vector<std::uint8_t> bytes, std::int64_t from_us)
{
    const std::size_t noise_every = faults_.noise_every.value_or(0);
    if (!bytes.empty() && noise_every > 0 && ++blocks_sent_ % noise_every == 0) bytes.insert(bytes.begin(), stray_byte);
    std::vector<TimedByte> timed;
    std::int64_t start_us = std::max(from_us, transmitter_free_us_);
    for (const std::uint8_t value : bytes) {
        timed.push_back({start_us, value});
        start_us += byte_time_us;
    }
    if (!timed.empty()) transmitter_free_us_ = start_us;
    return timed;
}

bool Ft767::turn_dial(std::int64_t steps_10hz)
{
    if (state_.cat_on) return false;
    tune_by(state_, steps_10hz);
    return true;
}

bool Ft767::key_in_frequency(std::uint32_t freq_10hz)
{
    if (state_.cat_on || freq_10hz > max_freq_10hz) return false;
    operating_channel(state_).freq_10hz = freq_10hz;
    return true;
}

bool Ft767::press_mode(Mode mode)
{
    if (state_.cat_on) return false;
    operating_channel(state_).mode = mode;
    return true;
}

bool Ft767::press_operating(Operating operating)
{
    if (state_.cat_on) return false;
    state_.operating = operating;
    return true;
}

bool Ft767::choose_memory(std::uint8_t memory)
{
    if (state_.cat_on || memory >= memory_count) return false;
    state_.memory_number = memory;
    return true;
}

bool Ft767::press_split()
{
    if (state_.cat_on) return false;
    state_.split = !state_.split;
    return true;
}

StatusBlock Ft767::status_block() const
{
    const Channel& operating = operating_channel(state_);
    std::uint8_t flags = 0;
    if (state_.general_coverage) flags |= flag::general_coverage;
    if (!in_amateur_band(operating.freq_10hz)) flags |= flag::transmit_inhibited;
    if (state_.split) flags |= flag::split;
    if (state_.operating == Operating::vfo_b) flags |= flag::vfo_b;
    if (state_.operating == Operating::memory) flags |= flag::memory_recall;
    if (state_.clarifier_on) flags |= flag::clarifier;
    if (state_.cat_on) flags |= flag::cat_active;

    StatusBlock block{};
    block[record::flags - 1] = flags;
    put_channel(block, record::operating, operating);
    block[record::memory_number - 1] = state_.memory_number;
    put_channel(block, record::clarifier, state_.clarifier);
    put_channel(block, record::vfo_a, state_.vfo_a);
    put_channel(block, record::vfo_b, state_.vfo_b);
    for (std::size_t m = 0; m < memory_count; ++m) put_channel(block, record::memory(m), state_.memories[m]);
    return block;
}

}  // namespace sim
