#include "pc/hardware/bios_data.h"

namespace pc {

std::uint8_t BiosDataArea::read_byte(std::uint16_t offset) const
{
    if (offset == video_mode_offset) return video_mode;
    if (offset >= tick_count_offset && offset < tick_count_offset + 4)
        return static_cast<std::uint8_t>(tick_count >> (8 * (offset - tick_count_offset)));
    return 0;
}

}  // namespace pc
