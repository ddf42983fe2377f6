// The radio port's receive path on any bytes: what arrives goes through the
// serial controller and the receive interrupt into the ring, and the CAT
// transaction reads its echoes and replies from there.  Built twice, with
// the control program's transaction (three tries, then the failure screen)
// and with the loader's (one try).
//
// Input: what arrives after each 5-byte block the program sends (a command
// or the acknowledge), one answer a block: a delay in milliseconds after
// the block's last byte, a count, then that many bytes, paced as the line
// carries them (4800 baud, 8N2).  The transactions are CAT on, CHECK,
// UP 10 Hz and CAT off; the panel's header then shows the status block.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/serial_ports.h"
#include "fuzz/support/system_input.h"
#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "sim/ft767.h"
#include "tests/support/headless_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    fuzz::Reader reader(data, size);
    test::HeadlessPc pc({.com1 = test::Peer::nothing, .line_output = true, .terminal = false});
    pc::Machine& machine = pc.machine();
    int sent = 0;
    pc.on_wire_byte = [&](const test::WireByte& b) {
        if (!b.outgoing || ++sent % 5 != 0 || reader.at_end()) return;
        std::int64_t at_us = b.time_us + reader.next() * std::int64_t{1000};
        for (int count = reader.next(); count > 0 && !reader.at_end(); --count) {
            at_us += sim::byte_time_us;
            machine.scheduler.at(at_us, [&machine, byte = reader.next()] { machine.com[0]->line_received(byte); });
        }
    };

    fuzz::set_up_radio_port();
    pc.run_until_keys_run_out([] {
        const struct {
            STRING5 command;
            Integer reply;
        } transactions[] = {{CATON, 86}, {CHECK, 86}, {UP10HZ, 5}, {CATOFF, 86}};
        for (const auto& t : transactions) {
            try {
                CATSEND(t.command, t.reply);
            } catch (const OPERATIONABANDONED&) {
                // The failure screen was shown: on to the next.
            }
        }
        HEADERLINE();
    });
    COMMEXITPROC();
    return 0;
}
