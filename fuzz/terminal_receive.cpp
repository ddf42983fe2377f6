// The TNC terminal's receive side on any bytes: what the TNC says arrives
// on the terminal port through the serial controller and the receive
// interrupt into the ring (kept while the terminal checks the radio, up to
// the ring's 1023), and the terminal shows it in its receive window.
//
// Input: pairs of a gap, in the time one character takes at 1200 baud, and
// the character; the first gap counts from the terminal's opening, whose
// check of the radio (the simulated one) takes a few seconds.  When
// everything has arrived and the terminal has had a second more, End
// leaves.
#include <cstddef>
#include <cstdint>

#include "control/kova.h"
#include "fuzz/support/serial_ports.h"
#include "fuzz/support/system_input.h"
#include "modules/kovacomm.h"
#include "modules/kovainst.h"
#include "modules/kovaterm.h"
#include "sim/tnc.h"
#include "tests/support/headless_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    fuzz::Reader reader(data, size);
    test::HeadlessPc pc({.com1 = test::Peer::radio, .com2 = test::Peer::nothing, .terminal = false});
    pc::Machine& machine = pc.machine();
    std::int64_t at_us = 0;
    while (!reader.at_end()) {
        at_us += reader.next() * sim::tnc_byte_time_us;
        machine.scheduler.at(at_us, [&machine, byte = reader.next()] { machine.com[1]->line_received(byte); });
    }
    pc.pause_ms(static_cast<int>(at_us / 1000) + 1000);
    pc.press({0, 0x4F});  // End

    fuzz::set_up_radio_port();
    SETUPTNC();
    TITLEPANEL();
    if (!pc.run_until_keys_run_out(TNCTERMINAL)) fuzz::broken("the terminal did not end on End");
    COMMEXITPROC();
    return 0;
}
