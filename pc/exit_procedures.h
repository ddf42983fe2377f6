// Procedures the program registers to run when the process ends, whatever
// way it ends (normal end, operator break, a signal).  Each runs once, the
// last registered first; registering the same procedure again does not make
// it run twice.
#pragma once

#include <vector>

namespace pc {

class ExitProcedures {
public:
    using Procedure = void (*)();

    void add(Procedure procedure);
    // Runs each registered procedure once; later calls run nothing more.
    void run_all();

private:
    std::vector<Procedure> procedures_;
};

}  // namespace pc
