#include "fuzz/support/datafile_commands.h"

#include "fuzz/support/fuzz_input.h"
#include "tests/support/headless_pc.h"

namespace fuzz {
namespace {

bool bcd(std::uint8_t byte)
{
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

}  // namespace

bool datafile_command(const std::vector<std::uint8_t>& b)
{
    if (b[4] == 0x08) return bcd(b[0]) && bcd(b[1]) && bcd(b[2]) && bcd(b[3]);  // set frequency
    if (b[0] != 0 || b[1] != 0 || b[2] != 0) return false;
    switch (b[4]) {
    case 0x00: return b[3] <= 1;  // CAT on, off
    case 0x01: return b[3] == 0;  // CHECK
    case 0x09: return b[3] <= 2;  // VFO A, VFO B, memory operation
    case 0x0A:                    // memory channel, mode, split, VFO to memory, clarifier clear
        return b[3] <= 9 || (b[3] >= 0x10 && b[3] <= 0x15) || b[3] == 0x30 || b[3] == 0x60 || b[3] == 0x80;
    case 0x0B: return b[3] == 0;  // the acknowledge
    default: return false;
    }
}

void check_datafile_commands(const std::vector<std::uint8_t>& sent)
{
    for (const auto& block : test::blocks_of(sent))
        if (!datafile_command(block)) broken("a datafile made a program send a command of another kind");
}

}  // namespace fuzz
