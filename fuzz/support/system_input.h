// One input of a fuzz target that runs the system's code.
//
// Each input starts from the built-in settings and the shared state a
// program's start leaves, in a directory of the fuzzing process's own (a
// fresh temporary one, removed when the process ends), which is the current
// one while the input runs: the system reads its files from the current
// directory, so a target writes the input there under the name the program
// opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/support/fuzz_input.h"
#include "tests/support/in_directory.h"

namespace fuzz {

// Held while one input runs.
class SystemInput {
public:
    SystemInput();

private:
    test::InDirectory directory_;
};

// The file NAME in the current directory holds `size` bytes of `data`.
void write_file(std::string_view name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
