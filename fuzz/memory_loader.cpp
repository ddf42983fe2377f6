// The memory loader on any datafile contents: tamber run to its end against
// the simulated radio.  Whatever the file holds, the radio gets only the
// commands a datafile may lead to (fuzz/support/datafile_commands.h), each
// record is loaded or refused with the reason on stderr, and the exit
// status says which.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/datafile_commands.h"
#include "fuzz/support/system_input.h"
#include "loader/tamber150.h"
#include "tests/support/headless_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    fuzz::write_file("Y767FUZ.MEM", data, size);
    test::HeadlessPc pc({.arguments = {"fuz"}, .line_output = true, .terminal = false});
    const int status = pc.run_to_exit(TAMBER);

    fuzz::check_datafile_commands(pc.sent());
    if (status != ALLLOADED && status != SOMEREFUSED) fuzz::broken("the radio answered every command, yet the loader failed");
    if ((status == SOMEREFUSED) != !pc.standard_error().empty()) fuzz::broken("the exit status and stderr disagree");
    return 0;
}
