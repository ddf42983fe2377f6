// The CAT commands as the radio receives them, to compare with what a test
// saw on the wire: four parameter bytes, then the instruction.
#pragma once

#include <cstdint>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

namespace cat {

inline const Bytes caton{0, 0, 0, 0, 0}, catoff{0, 0, 0, 1, 0}, check{0, 0, 0, 0, 1};
inline const Bytes select_vfo_a{0, 0, 0, 0, 9}, select_vfo_b{0, 0, 0, 1, 9}, select_memory{0, 0, 0, 2, 9};
inline const Bytes splittog{0, 0, 0, 0x30, 0x0A}, mtov{0, 0, 0, 0x50, 0x0A}, vtom{0, 0, 0, 0x60, 0x0A}, aclr{0, 0, 0, 0x80, 0x0A};
// What the system sends after each command to have the radio carry it out.
inline const Bytes acknowledge{0, 0, 0, 0, 0x0B};

inline Bytes memory_channel(std::uint8_t n) { return {0, 0, 0, n, 0x0A}; }

}  // namespace cat
}  // namespace test
