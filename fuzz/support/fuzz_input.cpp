#include "fuzz/support/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void broken(std::string_view what)
{
    std::fprintf(stderr, "broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
