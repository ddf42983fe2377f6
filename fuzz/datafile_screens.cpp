// The control program's datafile screens on any datafile contents, against
// the simulated radio: the memory datafile screen loads the ten memories
// from it, then the VFO database browser reads it and sends records into
// the VFOs (the first, the one below, the first of the next page and the
// first of the last page) until End.  Whatever the file holds, the
// radio gets only the commands a datafile may lead to
// (fuzz/support/datafile_commands.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/support/datafile_commands.h"
#include "fuzz/support/serial_ports.h"
#include "fuzz/support/system_input.h"
#include "modules/kovacomm.h"
#include "modules/kovainst.h"
#include "modules/kovamvfo.h"
#include "tests/support/headless_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    fuzz::write_file("Y767FUZ.MEM", data, size);
    fuzz::write_file("Y767FUZ.DAT", data, size);
    test::HeadlessPc pc({.terminal = false});
    constexpr pc::KeyPair enter{13, 0x1C}, down{0, 0x50}, page_down{0, 0x51}, page_up{0, 0x49}, end{0, 0x4F};
    for (const pc::KeyPair key : {enter, down, enter, page_down, enter, page_up, page_up, enter, end}) pc.press(key);

    fuzz::set_up_radio_port();
    TITLEPANEL();
    const bool ended = pc.run_until_keys_run_out([] {
        LOADMEMFILE("Y767FUZ.MEM");
        LOADVFOFILE("Y767FUZ.DAT");
    });
    if (!ended) fuzz::broken("the browser did not end on End");
    fuzz::check_datafile_commands(pc.sent());
    COMMEXITPROC();
    return 0;
}
