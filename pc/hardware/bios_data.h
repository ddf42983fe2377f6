// The BIOS data area at segment 0040h, as far as programs read it: the video
// mode byte at 49h (7 is the monochrome adapter) and the timer tick count at
// 6Ch (low word) and 6Eh (high word): ticks of the 18.2 Hz timer since local
// midnight, which the timer's BIOS handler sets (pc/hardware/timer.h).
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint16_t bios_data_segment = 0x0040;
inline constexpr std::uint16_t video_mode_offset = 0x49;
inline constexpr std::uint16_t tick_count_offset = 0x6C;

struct BiosDataArea {
    std::uint8_t video_mode = 3;  // 80x25 colour text
    std::uint32_t tick_count = 0;

    std::uint8_t read_byte(std::uint16_t offset) const;
};

}  // namespace pc
