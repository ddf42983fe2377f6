// The test status file on any contents: in test mode the control program
// takes the radio's status block from UPDATE.DUM instead of the radio, and
// the main menu's header and the status screen show what it holds.
#include <cstddef>
#include <cstdint>

#include "control/kova.h"
#include "fuzz/support/system_input.h"
#include "modules/kovaglo.h"
#include "modules/kovamenu.h"
#include "tests/support/headless_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    fuzz::write_file("UPDATE.DUM", data, size);
    TEST = true;
    test::HeadlessPc pc({.com1 = test::Peer::nothing, .terminal = false});
    pc.type(" ");  // the status screen
    pc.run_until_keys_run_out([] {
        STARTUP();
        MAINMENU();
        MAINMENU();
    });
    return 0;
}
