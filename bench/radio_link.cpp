#include "bench/radio_link.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovainst.h"
#include "modules/kovautil.h"

namespace bench {

void start_radio_link()
{
    ZEROVARIABLES();
    SETECHO(ECHOPRESET);
    SCREENSEG = 0xB800;
    RADIOPORT = 1;
    RCOMBASE = 0x3F8;
    RCOMVEC = 0x0C;
    RIRQM = 0x10;
    SETUPSERIALPORT(RADIORATE, RADIOPORT, 0x0C, 0x3F8, RIRQM, 'R');
    TITLEPANEL();
    CATACTIVE();
    CATSEND(ACLR, 26);
    CATINACTIVE();
}

}  // namespace bench
