#include "tests/support/screen_test.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovainst.h"
#include "tests/support/serial_ports.h"

namespace test {

ScreenTest::ScreenTest(PcOptions options) : pc(std::move(options))
{
    open_radio_port();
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
