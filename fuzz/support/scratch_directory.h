// A directory of the fuzzing process's own (a fresh temporary one, removed
// when the process ends), the current one while an input runs, for the
// files a target makes of its input: the programs read their files from
// the current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/in_directory.h"

namespace fuzz {

// Held while one input runs.
class InScratchDirectory {
public:
    InScratchDirectory();

private:
    test::InDirectory directory_;
};

// The file NAME in the current directory holds `size` bytes of `data`.
void write_file(std::string_view name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
