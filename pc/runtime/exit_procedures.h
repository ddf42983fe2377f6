// Procedures the program registers to run when the process ends, whatever
// way it ends (normal end, operator break, a signal).  Each runs once, the
// last registered first; registering the same procedure again does not make
// it run twice.  One that ends by throwing (a second termination signal
// while it waits) does not keep the others from running.
#pragma once

#include <vector>

namespace pc {

class ExitProcedures {
public:
    using Procedure = void (*)();

    void add(Procedure procedure);
    // Runs each registered procedure once; later calls run nothing more.
    // Then throws again what the first procedure that threw threw.
    void run_all();

private:
    std::vector<Procedure> procedures_;
};

}  // namespace pc
