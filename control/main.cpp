#include "control/kova.h"
#include "pc/program.h"

int main(int argc, char** argv)
{
    return pc::run_program(argc, argv, KOVA, {.name = "kova", .full_screen = true, .rig_bridge = true});
}
