// The BIOS data area at segment 0040h, as far as programs read it: the video
// mode byte at 49h (7 is the monochrome adapter) and the timer tick count at
// 6Ch (low word) and 6Eh (high word): ticks of the 18.2 Hz timer since local
// midnight.
//
// The tick count is derived from the host's local time of day at every
// tick, so it always tells the true time, as DOS keeps it.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint16_t bios_data_segment = 0x0040;
inline constexpr std::uint16_t video_mode_offset = 0x49;
inline constexpr std::uint16_t tick_count_offset = 0x6C;

// The PC's timer runs at 1193182 / 65536 Hz, about 18.2065 ticks a second.
inline constexpr std::int64_t timer_input_hz = 1'193'182;
inline constexpr std::int64_t timer_divisor = 65'536;
// timer_input_hz ticks take exactly timer_divisor seconds: the timer's cycle.
inline constexpr std::int64_t timer_cycle_us = timer_divisor * 1'000'000;

// Whole ticks in a span of `us` microseconds, and the moment of tick `n`,
// counted from the timer's start, both rounded down.  Exact for any span:
// whole cycles are counted apart, so no product grows past one cycle's.
constexpr std::int64_t timer_ticks_in_us(std::int64_t us)
{
    return us / timer_cycle_us * timer_input_hz + us % timer_cycle_us * timer_input_hz / timer_cycle_us;
}
constexpr std::int64_t timer_tick_us(std::int64_t n)
{
    return n / timer_input_hz * timer_cycle_us + n % timer_input_hz * timer_cycle_us / timer_input_hz;
}

struct BiosDataArea {
    std::uint8_t video_mode = 3;  // 80x25 colour text
    std::uint32_t tick_count = 0;

    std::uint8_t read_byte(std::uint16_t offset) const;
    void set_time_of_day_us(std::int64_t us) { tick_count = static_cast<std::uint32_t>(timer_ticks_in_us(us)); }
};

}  // namespace pc
