// The settings of an asynchronous serial line as a peer sees them: what the
// client set on its port.  A receiver set otherwise cannot decode the bytes.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct LineSettings {
    int baud = 0;
    int data_bits = 0;
    char parity = 'N';  // 'N', 'E' or 'O'
    int stop_bits = 0;
    bool operator==(const LineSettings&) const = default;
};

// How long one byte takes on the wire: a start bit, the data bits, the
// parity bit if any, the stop bits.
constexpr std::int64_t line_byte_time_us(const LineSettings& line)
{
    const int bits = 1 + line.data_bits + (line.parity == 'N' ? 0 : 1) + line.stop_bits;
    return line.baud > 0 ? static_cast<std::int64_t>(bits) * 1'000'000 / line.baud : 0;
}

// The usual short form: "4800 8N2".
inline std::string line_text(const LineSettings& line)
{
    return std::to_string(line.baud) + " " + std::to_string(line.data_bits) + line.parity +
           std::to_string(line.stop_bits);
}

}  // namespace sim
