#include "tests/support/system_state.h"

#include "modules/kovacomm.h"
#include "modules/kovautil.h"

namespace test {

BuiltInSettings BuiltInSettings::current()
{
    return {::TEST, ::ONEWAY,   ::SETSEL,  ::TONEENC,   ::MARS,          ::MODULE6, ::MODULE2,  ::MODULE70A, ::MODULE70B,
            ::TNC,  ::TIMEZONE, ::HOSTUTC, ::CLOCKFLAG, ::FREQERRORFLAG, ::TZ,      ::SCREENSEG};
}

void BuiltInSettings::restore() const
{
    ::TEST = TEST;
    ::ONEWAY = ONEWAY;
    ::SETSEL = SETSEL;
    ::TONEENC = TONEENC;
    ::MARS = MARS;
    ::MODULE6 = MODULE6;
    ::MODULE2 = MODULE2;
    ::MODULE70A = MODULE70A;
    ::MODULE70B = MODULE70B;
    ::TNC = TNC;
    ::TIMEZONE = TIMEZONE;
    ::HOSTUTC = HOSTUTC;
    ::CLOCKFLAG = CLOCKFLAG;
    ::FREQERRORFLAG = FREQERRORFLAG;
    ::TZ = TZ;
    ::SCREENSEG = SCREENSEG;
}

void reset_system_state()
{
    ZEROVARIABLES();
    SETECHO(ECHOPRESET);
    for (int i = 1; i <= 100; ++i) MEMARRAY[i] = MULTSTRING(32, ' ');
    RPORTOPEN = TPORTOPEN = CATLINKON = CATOFFPENDING = false;
    SCREENSEG = 0xB800;
}

SystemTest::SystemTest() : saved_(BuiltInSettings::current())
{
    reset_system_state();
}

SystemTest::~SystemTest()
{
    saved_.restore();
}

}  // namespace test
