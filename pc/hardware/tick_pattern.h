// What the timer's ticks are seen to do, and so when the machine must wake
// for them.
//
// While the program waits for something only the host can bring (a key, a
// serial byte, a network client, a signal, the end of its own wait), the
// ticks that fall due meanwhile need not run at their moment: nothing sees
// them until something wakes the program, and then they run first, in
// order, each with the time of its own moment.  What the operator does see
// of a tick is the screen it changes (the clock redraws on every 18th tick),
// and that must appear at that very tick.  So the timer learns it from the
// ticks it serves:
//
//   learning   every tick is served at its moment; a tick that changes the
//              screen starts an interval, and two intervals in a row of the
//              same length make that the period, steady
//   steady     the machine wakes only at the predicted next changing tick
//              (the last one plus the period); the ticks before it run in
//              one batch when it comes, or earlier if something else wakes
//              the machine
//
// steady -> learning, the prediction failed: a tick changed the screen
// before the predicted one, or the predicted one changed nothing (the clock
// paused), or it was never served on its own (the interrupt was held).  One
// interval of the period learnt makes it steady again.  Anything else a tick
// does that shows outside the machine (a port written, a sound, a network
// client written to), and a program that answers a tick, start the learning
// afresh.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

class TickPattern {
public:
    // Tick number `tick` was served at its moment (none: it was held and
    // served later); `drew`: it changed the screen; `acted`: it did
    // something else that shows outside the machine.
    void served(std::optional<std::int64_t> tick, bool drew, bool acted);
    // The ticks' effects matter at once: learn again from the next tick.
    void forget() { *this = {}; }
    // The next tick that will change the screen, while the period is steady.
    std::optional<std::int64_t> next_drawing_tick() const;

private:
    std::optional<std::int64_t> last_drawing_tick_;
    std::int64_t interval_ = 0;  // ticks between the last two that drew; 0: not seen
    std::int64_t period_ = 0;    // the interval seen twice in a row; 0: none yet
    bool steady_ = false;
};

}  // namespace pc
