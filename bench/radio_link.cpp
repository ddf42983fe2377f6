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
    ASSIGNRADIOPORT(COM1PORT);
    OPENRADIOPORT();
    TITLEPANEL();
    CATACTIVE();
    CATSEND(ACLR, 26);
    CATINACTIVE();
}

}  // namespace bench
