#include "fuzz/support/serial_ports.h"

#include "modules/kovacomm.h"

namespace fuzz {

void set_up_radio_port()
{
    ASSIGNRADIOPORT(COM1PORT);
    OPENRADIOPORT();
}

}  // namespace fuzz
