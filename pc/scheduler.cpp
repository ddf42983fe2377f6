#include "pc/scheduler.h"

namespace pc {

Scheduler::EventId Scheduler::at(std::int64_t due_us, Action action)
{
    const EventId id = next_id_++;
    events_.emplace(std::make_pair(due_us, id), std::move(action));
    return id;
}

void Scheduler::cancel(EventId id)
{
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->first.second == id) {
            events_.erase(it);
            return;
        }
    }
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
