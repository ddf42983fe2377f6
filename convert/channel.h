// One channel on its way between a channel list and a datafile: what the
// radio can hold of it, and where it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kovachan {

// How the channel transmits: on its receive frequency, with a repeater
// offset up or down, on a frequency of its own, or not at all.
enum class Duplex { none, plus, minus, split, off };

struct Channel {
    int line = 0;      // its line in the file it came from, for the reports
    int location = 0;  // its number there: a memory channel 0-9, a database record 1-100
    std::int64_t receive_10hz = 0;
    char mode = ' ';   // L U C A F K
    int tone = 0;      // the CTCSS tone number 1-42; 0 for none
    Duplex duplex = Duplex::none;
    std::int64_t transmit_10hz = 0;  // for plus, minus and split
    std::string name, comment;       // in code page 437
};

// How many channels, for the reader: "1 channel", "3 channels".
inline std::string channel_count(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

}  // namespace kovachan
