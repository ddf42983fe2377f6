#include "loader/tamber150.h"
#include "pc/program.h"

int main(int argc, char** argv)
{
    return pc::run_program(argc, argv, TAMBER, {.name = "tamber", .full_screen = false});
}
