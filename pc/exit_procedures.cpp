#include "pc/exit_procedures.h"

#include <algorithm>

namespace pc {

void ExitProcedures::add(Procedure procedure)
{
    if (std::find(procedures_.begin(), procedures_.end(), procedure) == procedures_.end())
        procedures_.push_back(procedure);
}

void ExitProcedures::run_all()
{
    // A procedure may register another one while we run: take them one by one.
    while (!procedures_.empty()) {
        const Procedure p = procedures_.back();
        procedures_.pop_back();
        p();
    }
}

}  // namespace pc
