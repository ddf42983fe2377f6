#include "pc/hardware/tick_pattern.h"

namespace pc {

void TickPattern::served(std::optional<std::int64_t> tick, bool drew, bool acted)
{
    if (!tick || acted) {
        forget();
        if (tick && drew) last_drawing_tick_ = tick;
        return;
    }
    const std::optional<std::int64_t> predicted = next_drawing_tick();
    if (predicted && *tick > *predicted) steady_ = false;  // the predicted tick never came on its own
    if (drew) {
        if (last_drawing_tick_) {
            const std::int64_t interval = *tick - *last_drawing_tick_;
            if (interval == interval_) period_ = interval;
            steady_ = interval == period_;
            interval_ = interval;
        }
        last_drawing_tick_ = tick;
    } else if (predicted && *tick == *predicted) {
        steady_ = false;
    }
}

std::optional<std::int64_t> TickPattern::next_drawing_tick() const
{
    if (!steady_) return std::nullopt;
    return *last_drawing_tick_ + period_;
}

}  // namespace pc
