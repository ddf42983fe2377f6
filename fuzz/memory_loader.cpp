// The memory loader on any datafile contents: tamber run to its end against
// the simulated radio.  Whatever the file holds, what reaches the radio is
// only the loader's own kind of command (CAT on and off, VFO A or memory
// operation selected, a memory channel 0-9 selected, one of the six modes,
// VFO to memory, and a frequency in BCD digits), every record is either
// loaded or refused with the reason on stderr, and the exit status says so.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/system_input.h"
#include "loader/tamber150.h"
#include "tests/support/headless_pc.h"

namespace {

using Block = std::vector<std::uint8_t>;

bool bcd(std::uint8_t byte)
{
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

bool loader_command(const Block& b)
{
    const bool parameter_only = b[0] == 0 && b[1] == 0 && b[2] == 0;
    if (b[4] == 0x08) return bcd(b[0]) && bcd(b[1]) && bcd(b[2]) && bcd(b[3]);  // set frequency
    if (!parameter_only) return false;
    switch (b[4]) {
    case 0x00: return b[3] <= 1;                                  // CAT on, off
    case 0x09: return b[3] == 0 || b[3] == 2;                     // VFO A, memory operation
    case 0x0A: return b[3] <= 9 || (b[3] >= 0x10 && b[3] <= 0x15) || b[3] == 0x60;  // channel, mode, VFO to memory
    case 0x0B: return b[3] == 0;                                  // the acknowledge
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    fuzz::write_file("Y767FUZ.MEM", data, size);
    test::HeadlessPc pc({.arguments = {"fuz"}, .line_output = true, .terminal = false});
    const int status = pc.run_to_exit(TAMBER);

    for (const Block& b : test::blocks_of(pc.sent()))
        if (!loader_command(b)) fuzz::broken("the loader sent a command of another kind");
    if (status != ALLLOADED && status != SOMEREFUSED) fuzz::broken("the radio answered every command, yet the loader failed");
    if ((status == SOMEREFUSED) != !pc.standard_error().empty()) fuzz::broken("the exit status and stderr disagree");
    return 0;
}
