#include "control/kova.h"
#include "modules/kovaglo.h"
#include "pc/program.h"

namespace {

constexpr const char* usage =
    "usage: kova [/1|/2 [/ZONE]]\n"
    "       kova --help | --version\n"
    "Runs a Yaesu FT-767GX transceiver through its CAT interface from an 80x25\n"
    "text screen, with a terminal to a TNC on the other serial port.\n"
    "\n"
    "  /2          as the first parameter: the radio is on port 2 and the TNC on\n"
    "              port 1; /1 (or anything else, or nothing): the radio is on\n"
    "              port 1 and the TNC on port 2\n"
    "  /ZONE       as the second parameter: the zone name the clock shows, its\n"
    "              first character dropped; /EST /EDT /CST /CDT /MST /MDT /PST\n"
    "              /PDT (any case) make universal time the local time plus that\n"
    "              zone's hours; without one of them, universal time is the\n"
    "              host's own\n"
    "  --help      show this text\n"
    "  --version   show the program's version\n"
    "\n"
    "The datafiles of keys 7 and 8 are read from the current directory.\n";

}  // namespace

int main(int argc, char** argv)
{
    return pc::run_program(argc, argv, KOVA,
                           {.name = "kova", .full_screen = true, .rig_bridge = true, .usage = usage, .version = VERSION.view()});
}
