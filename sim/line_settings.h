// The settings of an asynchronous serial line as a peer sees them: what the
// client set on its port.  A receiver set otherwise cannot decode the bytes.
#pragma once

#include <string>

namespace sim {

struct LineSettings {
    int baud = 0;
    int data_bits = 0;
    char parity = 'N';  // 'N', 'E' or 'O'
    int stop_bits = 0;
    bool operator==(const LineSettings&) const = default;
};

// The usual short form: "4800 8N2".
inline std::string line_text(const LineSettings& line)
{
    return std::to_string(line.baud) + " " + std::to_string(line.data_bits) + line.parity +
           std::to_string(line.stop_bits);
}

}  // namespace sim
