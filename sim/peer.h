// A simulated device at the far end of a serial line, as the line sees it:
// the radio, the TNC.  The same peer runs behind a serial controller inside
// the process (pc/serial/serial_sim_line.h) and behind a pseudo-terminal
// (sim/pty_runner.h).
//
// A peer never reads a clock.  Every byte it hears comes with the time it
// was fully received, and every byte it sends goes out with the time it
// starts on the wire, paced at its own line's speed.  A peer that also
// speaks unasked (a TNC showing what it hears on the air) says when it next
// wants to (next_wake_us), and is woken then; its answer to anything may
// move that time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/line_settings.h"

namespace sim {

struct TimedByte {
    std::int64_t start_us = 0;  // when the byte starts on the wire
    std::uint8_t value = 0;
    bool operator==(const TimedByte&) const = default;
};

class Peer {
public:
    virtual ~Peer() = default;

    // The line the peer speaks, e.g. 4800 8N2.
    virtual const LineSettings& own_line() const = 0;
    // The computer side's line settings.  A peer hears bytes at any other
    // settings as noise it cannot decode.
    virtual void set_line(const LineSettings& line) = 0;
    // The computer side is there (DTR raised, or a client opened the
    // pseudo-terminal) or has gone.
    virtual void set_computer_ready(bool ready, std::int64_t time_us)
    {
        (void)ready;
        (void)time_us;
    }

    // The peer heard one byte, fully received at time_us (times never go
    // back).  Returns the bytes it starts sending in answer.
    virtual std::vector<TimedByte> hear(std::uint8_t byte, std::int64_t time_us) = 0;

    // When the peer next wants to speak unasked; nothing: only when spoken to.
    virtual std::optional<std::int64_t> next_wake_us() const { return std::nullopt; }
    // Called at or after next_wake_us(): the bytes it starts sending.
    virtual std::vector<TimedByte> wake(std::int64_t time_us)
    {
        (void)time_us;
        return {};
    }
};

}  // namespace sim
