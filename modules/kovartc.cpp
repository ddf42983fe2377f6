#include "modules/kovartc.h"

#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Real ticks_per_second = 18.206481934;

PString<2> two_digits(long value)
{
    PString<2> text;
    text += static_cast<Char>('0' + value / 10 % 10);
    text += static_cast<Char>('0' + value % 10);
    return text;
}

}  // namespace

void STARTCLOCK()
{
    TICCOUNT = 18;
    HOOKTIMER();
}

void HOOKTIMER()
{
    SAVETIMERVECTOR();
    pc::set_vector(TIMERINT, CLOCKTICK);
    // However the program ends, the tick vector is put back.
    pc::add_exit_procedure(RESTORETIMER);
}

void SAVETIMERVECTOR()
{
    OLDVECTOR = pc::get_vector(TIMERINT);
}

void RESTORETIMER()
{
    pc::set_vector(TIMERINT, OLDVECTOR);
}

void CLOCKTICK()
{
    if (!CLOCKFLAG) return;
    pc::enable_interrupts();
    ++TICCOUNT;
    if (TICCOUNT <= 17) return;

    const Real TICKS = static_cast<Real>(BIOSTICKS());
    const Real SECS = TICKS / ticks_per_second;

    const long hours = static_cast<long>(SECS / 3600);
    const long H = hours % 24;
    const long U = (hours + TIMEZONE) % 24;
    const long M = static_cast<long>(SECS / 60) % 60;
    const long S = static_cast<long>(SECS - static_cast<Real>(static_cast<long>(SECS / 60)) * 60);

    const long hour12 = H == 0 ? 12 : (H > 12 ? H - 12 : H);
    const char* suffix = H > 11 ? "PM" : "AM";

    PString<20> local = PString<255>(" ") + two_digits(hour12) + ":" + two_digits(M) + " " + suffix + TZ;
    // Universal time: local time plus the named zone's hours, or, with no
    // zone named, the host's own, which is right in any zone.
    pc::ClockTime utc{static_cast<int>(U), static_cast<int>(M), static_cast<int>(S)};
    if (HOSTUTC) utc = pc::universal_time();
    PString<20> universal = PString<255>("  ") + two_digits(utc.hours) + two_digits(utc.minutes) + ":" + two_digits(utc.seconds) + " UTC ";
    SCREENWRITE(local, 65, 2, CLA);
    SCREENWRITE(universal, 65, 3, CLA);
    TICCOUNT = 0;
}
