#include "pc/scheduler.h"

namespace pc {

void Scheduler::at(std::int64_t due_us, Action action)
{
    events_.emplace(std::make_pair(due_us, next_sequence_++), std::move(action));
}

std::optional<std::int64_t> Scheduler::next_due_us() const
{
    if (events_.empty()) return std::nullopt;
    return events_.begin()->first.first;
}

bool Scheduler::run_one_due(std::int64_t now_us)
{
    if (events_.empty() || events_.begin()->first.first > now_us) return false;
    auto node = events_.extract(events_.begin());
    node.mapped()();
    return true;
}

}  // namespace pc
