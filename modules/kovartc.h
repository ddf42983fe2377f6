// KOVARTC: the clock in the title area's right panel.
//
// The handler CLOCKTICK hangs on the user timer tick (interrupt 1Ch, 18.2
// times a second).  It counts ticks and about once a second reads the BIOS
// tick count (ticks since local midnight), works out local and universal
// time, and writes two lines straight into video memory at column 65:
//   row 2   " 01:05 PM EST "   local time, 12-hour, with the zone name TZ
//   row 3   "  1805:09 UTC "   universal time, 24-hour, hours and minutes joined
// Universal time is local time plus TIMEZONE hours when the command line
// named a zone; otherwise (HOSTUTC) it is read from the host's clock card,
// right in any zone and across a change of daylight saving.
// While CLOCKFLAG is false (a CAT transaction is running) the handler does
// nothing at all, so the count freezes and resumes where it stopped.
//
// Everything the handler does uses its own stack: it interrupts the main
// program at any moment, possibly inside SCREENWRITE or a console write.
#pragma once

#include "modules/kovaglo.h"

void STARTCLOCK();
void HOOKTIMER();
void SAVETIMERVECTOR();
void RESTORETIMER();
void CLOCKTICK();
