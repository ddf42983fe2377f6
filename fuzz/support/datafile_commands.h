// What a datafile may make the programs send to the radio, whatever it
// holds: only the commands of the datafile screens and the loader, with a
// frequency only in BCD digits.  A field of the file that reached the radio
// any other way (a mode letter as the parameter of another function, a
// frequency digit that is not decimal) would be input handled unsafely.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

// `block`: five bytes as sent, the instruction last.
bool datafile_command(const std::vector<std::uint8_t>& block);

// Aborts as broken() when a block sent on the radio port is not one.
void check_datafile_commands(const std::vector<std::uint8_t>& sent);

}  // namespace fuzz
