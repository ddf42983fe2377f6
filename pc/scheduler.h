// Timed events of the machine: the timer tick, bytes arriving on a simulated
// line, scripted keys in tests.
//
// Events run in order of their due time; events due at the same time run in
// the order they were scheduled.  Nothing is ever dropped.  The scheduler
// does not read a clock: the machine asks it to run what is due at a time.
//
// An event may be one that can wait (the timer tick: nothing sees it until
// the machine wakes for something else, see pc/hardware/timer.h); the machine
// need not wake for it at its time, and it still runs in its turn, among the
// others, when the machine next runs what is due.
//
// The events are kept in a heap in one vector, so once it has grown to the
// most events ever waiting at once, scheduling allocates nothing (an action
// small enough, such as a lambda holding a pointer, is kept in place).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pc {

class Scheduler {
public:
    using Action = std::function<void()>;
    enum class Wake : std::uint8_t { at_its_time, can_wait };

    void at(std::int64_t due_us, Action action, Wake wake = Wake::at_its_time);

    std::optional<std::int64_t> next_due_us() const;
    // The first event the machine must wake for at its time.
    std::optional<std::int64_t> next_wake_us() const;
    // Runs the first event due at or before now_us, if any; returns whether
    // one ran.  One at a time, so the caller can act between events.
    bool run_one_due(std::int64_t now_us);

private:
    struct Event {
        std::int64_t due_us;
        std::uint64_t sequence;  // breaks ties in the order of scheduling
        Wake wake;
        Action action;
    };
    // The heap's order: the event that runs first is at the front.
    static bool runs_later(const Event& a, const Event& b);

    std::vector<Event> events_;
    std::uint64_t next_sequence_ = 0;
};

}  // namespace pc
