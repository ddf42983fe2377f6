#include "pc/scheduler.h"

#include <algorithm>

namespace pc {

bool Scheduler::runs_later(const Event& a, const Event& b)
{
    return a.due_us != b.due_us ? a.due_us > b.due_us : a.sequence > b.sequence;
}

void Scheduler::at(std::int64_t due_us, Action action, Wake wake)
{
    events_.push_back({due_us, next_sequence_++, wake, std::move(action)});
    std::push_heap(events_.begin(), events_.end(), runs_later);
}

std::optional<std::int64_t> Scheduler::next_due_us() const
{
    if (events_.empty()) return std::nullopt;
    return events_.front().due_us;
}

std::optional<std::int64_t> Scheduler::next_wake_us() const
{
    // Few events wait at a time: a look at each is cheaper than a second heap.
    std::optional<std::int64_t> first;
    for (const Event& e : events_)
        if (e.wake == Wake::at_its_time && (!first || e.due_us < *first)) first = e.due_us;
    return first;
}

bool Scheduler::run_one_due(std::int64_t now_us)
{
    if (events_.empty() || events_.front().due_us > now_us) return false;
    std::pop_heap(events_.begin(), events_.end(), runs_later);
    Action action = std::move(events_.back().action);
    events_.pop_back();
    action();
    return true;
}

}  // namespace pc
