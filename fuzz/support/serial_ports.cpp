#include "fuzz/support/serial_ports.h"

#include "modules/kovacomm.h"

namespace fuzz {

void set_up_radio_port()
{
    RADIOPORT = COM1PORT.PORT;
    RCOMBASE = COM1PORT.BASE;
    RCOMVEC = COM1PORT.VECTOR;
    RIRQM = COM1PORT.IRQMASK;
    SETUPSERIALPORT(RADIORATE, RADIOPORT, static_cast<Word>(RCOMVEC), static_cast<Integer>(RCOMBASE), RIRQM, 'R');
}

void set_up_terminal_port()
{
    TERMPORT = COM2PORT.PORT;
    TCOMBASE = COM2PORT.BASE;
    TCOMVEC = COM2PORT.VECTOR;
    TIRQM = COM2PORT.IRQMASK;
    SETUPSERIALPORT(TERMRATE, TERMPORT, static_cast<Word>(TCOMVEC), static_cast<Integer>(TCOMBASE), TIRQM, 'T');
}

}  // namespace fuzz
