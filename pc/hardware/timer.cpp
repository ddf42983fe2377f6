#include "pc/hardware/timer.h"

#include <utility>

namespace pc {

Timer::Timer(Scheduler& scheduler, std::function<void()> raise_line, bool every_tick_on_time)
    : scheduler_(scheduler),
      raise_line_(std::move(raise_line)),
      every_tick_on_time_(every_tick_on_time)
{
}

void Timer::start(std::int64_t now_us)
{
    next_tick_ = timer_ticks_in_us(now_us);
    while (timer_tick_us(next_tick_) <= now_us) ++next_tick_;
    schedule_next_tick();
}

void Timer::schedule_next_tick()
{
    scheduler_.at(
        timer_tick_us(next_tick_),
        [this] {
            raised_tick_ = next_tick_++;
            raise_line_();
            schedule_next_tick();
        },
        Scheduler::Wake::can_wait);
}

void Timer::begin_serving(std::int64_t now_us)
{
    serving_tick_ = std::exchange(raised_tick_, std::nullopt);
    ++ticks_served_;
    serving_moment_us_ = serving_tick_ ? timer_tick_us(*serving_tick_) : now_us;
}

void Timer::end_serving(bool drew, bool acted)
{
    serving_moment_us_.reset();
    pattern_.served(serving_tick_, drew, acted);
}

std::optional<std::int64_t> Timer::next_wake_us(bool every_tick) const
{
    const std::optional<std::int64_t> drawing =
        every_tick || every_tick_on_time_ ? std::nullopt : pattern_.next_drawing_tick();
    if (!drawing || *drawing < next_tick_) return scheduler_.next_due_us();
    const std::int64_t drawing_us = timer_tick_us(*drawing);
    const std::optional<std::int64_t> other = scheduler_.next_wake_us();
    return other && *other < drawing_us ? *other : drawing_us;
}

}  // namespace pc
