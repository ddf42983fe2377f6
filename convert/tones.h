// The radio's 42 CTCSS tones, numbered as kova's tone table numbers them,
// and their frequencies as the channel lists write them ("88.5", "100.0").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kovachan {

// The tone of a frequency in tenths of a hertz: the first of the table that
// has it, so 67.0 Hz is tone 1 rather than the high-Q tone 34.
std::optional<int> tone_number(std::int64_t tenths_hz);

// The frequency of tone 1-42 in Hz, one decimal.
std::string tone_text(int tone);

}  // namespace kovachan
