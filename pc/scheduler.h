// Timed events of the machine: the timer tick, bytes arriving on a simulated
// line, scripted keys in tests.
//
// Events run in order of their due time; events due at the same time run in
// the order they were scheduled.  Nothing is ever dropped.  The scheduler
// does not read a clock: the machine asks it to run what is due at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace pc {

class Scheduler {
public:
    using Action = std::function<void()>;

    void at(std::int64_t due_us, Action action);

    std::optional<std::int64_t> next_due_us() const;
    // Runs the first event due at or before now_us, if any; returns whether
    // one ran.  One at a time, so the caller can act between events.
    bool run_one_due(std::int64_t now_us);

private:
    // Key: (due time, sequence number); the sequence breaks ties in order.
    std::map<std::pair<std::int64_t, std::uint64_t>, Action> events_;
    std::uint64_t next_sequence_ = 0;
};

}  // namespace pc
