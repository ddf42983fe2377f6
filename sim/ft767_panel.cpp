#include "sim/ft767_panel.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "sim/command_words.h"

namespace sim {

namespace {

template <typename Number>
std::optional<Number> number_of(std::string_view text)
{
    Number value{};
    const std::string_view digits = !text.empty() && text[0] == '+' ? text.substr(1) : text;
    const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || problem != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// MHz with at most five decimals, in 10 Hz units.
std::optional<std::uint32_t> frequency_of(std::string_view text)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string fraction(point == std::string_view::npos ? "" : text.substr(point + 1));
    if (whole.empty() || fraction.size() > 5 || fraction.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    fraction.resize(5, '0');
    const auto mhz = number_of<std::uint32_t>(whole);
    const auto tens = number_of<std::uint32_t>(fraction);
    if (!mhz || !tens || *mhz > max_freq_10hz / 100'000) return std::nullopt;
    return *mhz * 100'000 + *tens;
}

constexpr const char* usage = "panel: dial N, freq MHZ, mode LSB|USB|CW|AM|FM|FSK, vfo a, vfo b, mem, memory N or split";

}  // namespace

std::string operating_text(const RadioState& state)
{
    const char* where = state.operating == Operating::vfo_a   ? "VFO A"
                        : state.operating == Operating::vfo_b ? "VFO B"
                                                              : "memory";
    const Channel& channel = operating_channel(state);
    char text[64];
    std::snprintf(text, sizeof text, "%s %u.%05u MHz %.*s", where, channel.freq_10hz / 100'000, channel.freq_10hz % 100'000,
                  static_cast<int>(mode_name(channel.mode).size()), mode_name(channel.mode).data());
    return text;
}

std::string panel_command(Ft767& radio, std::string_view line)
{
    const std::vector<std::string> words = command_words(line);
    if (words.empty()) return usage;
    const std::string& action = words[0];
    const std::string argument = words.size() == 2 ? words[1] : "";
    std::optional<bool> done;  // none: not understood
    if (words.size() == 2 && action == "DIAL") {
        if (const auto steps = number_of<std::int64_t>(argument)) done = radio.turn_dial(*steps);
    } else if (words.size() == 2 && action == "FREQ") {
        if (const auto freq = frequency_of(argument)) done = radio.key_in_frequency(*freq);
    } else if (words.size() == 2 && action == "MODE") {
        if (const auto mode = mode_from_name(argument)) done = radio.press_mode(*mode);
    } else if (words.size() == 2 && action == "VFO" && (argument == "A" || argument == "B")) {
        done = radio.press_operating(argument == "A" ? Operating::vfo_a : Operating::vfo_b);
    } else if (words.size() == 1 && action == "MEM") {
        done = radio.press_operating(Operating::memory);
    } else if (words.size() == 2 && action == "MEMORY") {
        if (const auto memory = number_of<unsigned>(argument); memory && *memory < memory_count)
            done = radio.choose_memory(static_cast<std::uint8_t>(*memory));
    } else if (words.size() == 1 && action == "SPLIT") {
        done = radio.press_split();
    }
    if (!done) return std::string(usage);
    if (!*done) return "panel: refused: CAT is on";
    return "panel: " + operating_text(radio.state()) + (radio.state().split ? ", split" : "");
}

}  // namespace sim
