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

struct BiosDataArea {
    std::uint8_t video_mode = 3;  // 80x25 colour text
    std::uint32_t tick_count = 0;

    std::uint8_t read_byte(std::uint16_t offset) const;
    void set_time_of_day_us(std::int64_t us) { tick_count = static_cast<std::uint32_t>(us * timer_input_hz / (timer_divisor * 1'000'000)); }
};

}  // namespace pc
