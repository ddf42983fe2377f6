#include "pc/hardware/video.h"

namespace pc {

void VideoMemory::store_word(std::uint32_t offset, std::uint16_t word)
{
    // A word store at an odd offset would straddle two cells; the system
    // only stores at even offsets, and so do we.
    if (offset + 1 >= static_cast<std::uint32_t>(video_bytes) || offset % 2 != 0) return;
    ++stores_;
    auto& cell_word = cells_[offset / 2];
    if (cell_word != word) {
        cell_word = word;
        changed_ = true;
        ++cell_changes_;
    }
}

std::uint16_t VideoMemory::word_at(std::uint32_t offset) const
{
    if (offset + 1 >= static_cast<std::uint32_t>(video_bytes)) return 0;
    return cells_[offset / 2];
}

void VideoMemory::put(int column, int row, std::uint8_t character, std::uint8_t attribute)
{
    store_word(static_cast<std::uint32_t>((row * screen_columns + column) * 2),
               static_cast<std::uint16_t>(attribute << 8 | character));
}

void VideoMemory::copy_to(ScreenImage& image)
{
    image.words = cells_;
    image.monochrome = monochrome_;
    changed_ = false;
}

}  // namespace pc
