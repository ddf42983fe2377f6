// How many times the test program has allocated from the free store: the
// global operator new is replaced for the whole test program, counting each
// call and forwarding to malloc.
#pragma once

#include <cstdint>

namespace test {

std::uint64_t allocations_so_far();

}  // namespace test
