#include "tests/support/screen_test.h"

#include "modules/kovacomm.h"
#include "modules/kovainst.h"

namespace test {

ScreenTest::ScreenTest(PcOptions options) : pc(std::move(options))
{
    RADIOPORT = 1;
    RCOMBASE = 0x3F8;
    RCOMVEC = 0x0C;
    RIRQM = 0x10;
    SETUPSERIALPORT(RADIORATE, RADIOPORT, 0x0C, 0x3F8, RIRQM, 'R');
    TITLEPANEL();
    CATACTIVE();
    CATINACTIVE();
    pc.clear_wire();
}

ScreenTest::~ScreenTest()
{
    COMMEXITPROC();
}

}  // namespace test
