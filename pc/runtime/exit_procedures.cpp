#include "pc/runtime/exit_procedures.h"

#include <algorithm>
#include <exception>

namespace pc {

void ExitProcedures::add(Procedure procedure)
{
    if (std::find(procedures_.begin(), procedures_.end(), procedure) == procedures_.end())
        procedures_.push_back(procedure);
}

void ExitProcedures::run_all()
{
    // A procedure may register another one while we run: take them one by
    // one, and never run one twice.
    std::vector<Procedure> ran;
    std::exception_ptr first_thrown;
    while (!procedures_.empty()) {
        const Procedure p = procedures_.back();
        procedures_.pop_back();
        if (std::find(ran.begin(), ran.end(), p) != ran.end()) continue;
        ran.push_back(p);
        try {
            p();
        } catch (...) {
            if (!first_thrown) first_thrown = std::current_exception();
        }
    }
    if (first_thrown) std::rethrow_exception(first_thrown);
}

}  // namespace pc
