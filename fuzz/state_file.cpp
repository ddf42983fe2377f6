// The simulated radio's state file on any contents: a file that loads is
// saved again, and the saved file loads as the same state; one that does
// not load leaves the state as it was and says why in printable text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_directory.h"
#include "sim/ft767_state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::InScratchDirectory directory;
    fuzz::write_file("radio.state", data, size);
    sim::RadioState state = sim::default_radio_state();
    std::string error;
    if (!sim::load_state(state, "radio.state", error)) {
        if (state != sim::default_radio_state()) fuzz::broken("a file that did not load changed the state");
        if (error.empty()) fuzz::broken("a file that did not load gave no reason");
        for (const char c : error)
            if (c < 0x20 || c == 0x7F) fuzz::broken("the reason shows a byte of the file raw");
        return 0;
    }
    if (!sim::save_state(state, "saved.state", error)) fuzz::broken("the state could not be saved");
    sim::RadioState reloaded{};
    if (!sim::load_state(reloaded, "saved.state", error) || reloaded != state)
        fuzz::broken("a saved state does not load as itself");
    return 0;
}
