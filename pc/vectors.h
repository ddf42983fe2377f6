// The interrupt vector table: 256 entries, each the handler that an
// interrupt of that number runs.
//
// A handler is a plain function; the empty entry means "return at once",
// which is what the BIOS leaves in the vectors a program may hook (the
// user timer tick 1Ch, the serial lines 0Bh and 0Ch).  Saving a vector and
// setting it back later restores exactly what was there.
#pragma once

#include <array>

namespace pc {

using InterruptHandler = void (*)();

class VectorTable {
public:
    InterruptHandler get(int number) const { return entries_[static_cast<std::size_t>(number & 0xFF)]; }
    void set(int number, InterruptHandler handler) { entries_[static_cast<std::size_t>(number & 0xFF)] = handler; }

private:
    std::array<InterruptHandler, 256> entries_{};
};

}  // namespace pc
