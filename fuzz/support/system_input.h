// One input of a fuzz target that runs the system's code: it starts from
// the built-in settings and the shared state a program's start leaves, in
// the scratch directory (fuzz/support/scratch_directory.h).
#pragma once

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_directory.h"

namespace fuzz {

// Held while one input runs.
class SystemInput {
public:
    SystemInput();

private:
    InScratchDirectory directory_;
};

}  // namespace fuzz
