// The control program: start-up, the main loop and shutdown.
//
// Start: clear the shared state, take the port assignment and the time zone
// from the command line, find text video memory, start the clock, draw the
// title panel, start the rig-control bridge when its listener is there (its
// clients' questions about the radio wait for the record), open the radio
// port and initialise the radio (CAT on, clarifier clear, CAT off), or in
// test mode load the recorded status block; then open the TNC port.  The
// main menu runs until its exit key.  Shutdown takes everything down in a
// fixed order: the bridge, the timer vector, CAT off, the serial ports, the
// screen.
//
// Command line:  kova [/2] [/zone]
//   "/2" exactly: the radio is on port 2 and the TNC on port 1; anything
//   else (or nothing): the radio on port 1, the TNC on port 2.  The second
//   parameter's first character is dropped and the next three, upper-cased,
//   are the time zone's name on the clock.  One of EDT EST CDT CST MDT MST
//   PDT PST sets the hours that universal time is ahead of local time; with
//   none of them, the clock shows the host's own universal time.
#include "control/kova.h"

#include <string_view>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovaglo.h"
#include "modules/kovainst.h"
#include "modules/kovamenu.h"
#include "modules/kovarig.h"
#include "modules/kovartc.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

bool radio_on_port2()
{
    return pc::param_str(1) == "/2";
}

struct Zone {
    const char* code;
    Integer hours_behind_utc;
};
constexpr Zone zones[] = {
    {"EDT", 4}, {"EST", 5}, {"CDT", 5}, {"CST", 6}, {"MDT", 6}, {"MST", 7}, {"PDT", 7}, {"PST", 8},
};

}  // namespace

void STARTUP()
{
    TIMEZONE = 5;
    HOSTUTC = true;
    REPEATER = false;
    pc::clear_window();

    ASSIGNRADIOPORT(radio_on_port2() ? COM2PORT : COM1PORT);

    PString<3> zone;
    for (char c : pc::param_str(2).substr(std::min<std::size_t>(1, pc::param_str(2).size())).substr(0, 3))
        zone += UPCASE(static_cast<Char>(c));
    for (const Zone& z : zones) {
        if (zone == z.code) {
            TIMEZONE = z.hours_behind_utc;
            HOSTUTC = false;
        }
    }
    TZ = PString<255>(" ") + zone + " ";

    SCREENSEG = VIDEOSEGMENT();
    STARTCLOCK();
    TITLEPANEL();
    RIGSTART();

    if (TEST) {
        READUPDATEFILE();
    } else {
        OPENRADIOPORT();
        try {
            CATACTIVE();
            CATSEND(ACLR, TOGGLEREPLY);
            CATINACTIVE();
        } catch (const OPERATIONABANDONED&) {
            // The radio did not answer: the operator reaches the menu without it.
        }
    }
    RIGSTARTED();
}

void SETUPTNC()
{
    ASSIGNTERMPORT(radio_on_port2() ? COM1PORT : COM2PORT);
    OPENTERMPORT();
}

void SHUTDOWN()
{
    WORKWINDOW();
    COLOURS(DFG, DBG);
    pc::clear_window();
    CENTERTEXT("Restoring the normal timer interrupt.", 7);
    RESTORETIMER();
    if (!TEST) {
        try {
            CATINACTIVE();
        } catch (const OPERATIONABANDONED&) {
            // Shutdown goes on with the ports.
        }
        BEEP(1500);
        COMMEXITPROC();
        pc::go_to_xy(30, 9);
        pc::write("Port COM1: closed OK.");
        COMMEXITPROC();
        pc::go_to_xy(30, 10);
        pc::write("Port COM2: closed OK.");
        pc::delay_ms(1000);
        pc::clear_window();
        pc::go_to_xy(34, 9);
        pc::write("Outta here.");
        pc::delay_ms(1200);
    }
    pc::window(1, 1, 80, 25);
    pc::clear_window();
}

void KOVA()
{
    ZEROVARIABLES();
    SETECHO(ECHOPRESET);
    for (int i = 1; i <= 100; ++i) MEMARRAY[i] = MULTSTRING(32, ' ');
    QUITFLAG = false;
    STARTUP();
    SETUPTNC();
    do {
        try {
            MAINMENU();
        } catch (const OPERATIONABANDONED&) {
            // The failure screen has been shown: back to the menu.
        }
    } while (!QUITFLAG);
    RIGSTOP();
    SHUTDOWN();
}
