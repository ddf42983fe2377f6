#include "loader/tamber150.h"
#include "modules/kovaglo.h"
#include "pc/program.h"

namespace {

constexpr const char* usage =
    "usage: tamber CODE [/2]\n"
    "       tamber --help | --version\n"
    "Programs the ten memory channels of a Yaesu FT-767GX from the memory\n"
    "datafile Y767 + CODE + .MEM in the current directory (tamber 2mr reads\n"
    "Y7672MR.MEM; the first three characters of CODE count, in any case, and\n"
    "must be letters or digits).\n"
    "\n"
    "  /2          the radio is on port 2; otherwise it is on port 1\n"
    "  --help      show this text\n"
    "  --version   show the program's version\n"
    "\n"
    "Exit status: 0 every record loaded; 1 some records refused, the rest loaded,\n"
    "or no record in the file; 2 no code, or one not of letters or digits, or a\n"
    "host setting that cannot be used (a radio port's device among them); 3 no\n"
    "such datafile, or one that cannot be read; 4 a bad echo, or none, from the\n"
    "radio.\n";

}  // namespace

int main(int argc, char** argv)
{
    return pc::run_program(argc, argv, TAMBER,
                           {.name = "tamber", .full_screen = false, .usage = usage, .version = VERSION.view()});
}
