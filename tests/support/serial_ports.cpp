#include "tests/support/serial_ports.h"

#include "modules/kovacomm.h"
#include "modules/kovaglo.h"

namespace test {

void open_radio_port()
{
    ASSIGNRADIOPORT(COM1PORT);
    OPENRADIOPORT();
}

void open_terminal_port()
{
    TERMPORT = 2;
    TCOMBASE = 0x2F8;
    TCOMVEC = 0x0B;
    TIRQM = 0x08;
    SETUPSERIALPORT(TERMRATE, TERMPORT, 0x0B, 0x2F8, TIRQM, 'T');
}

}  // namespace test
