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

}  // namespace fuzz
