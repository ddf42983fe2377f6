// Text video memory: 80 x 25 cells of one 16-bit word each, character in the
// low byte and attribute in the high byte, row after row.
//
// The adapter answers at segment B800h, or at B000h when it is the monochrome
// adapter (BIOS video mode 7).  A store to the other segment reaches no
// memory, as on a PC with one adapter.  Every store marks the memory changed,
// so the machine knows when the terminal needs a new picture, and every
// store that changes a cell is counted, so it can tell a program at work
// from an idle one.  Every store is counted too, a cell written again with
// what it held included: a redraw that happened to change nothing.
#pragma once

#include <array>
#include <cstdint>

#include "pc/terminal/terminal.h"

namespace pc {

inline constexpr std::uint16_t colour_segment = 0xB800;
inline constexpr std::uint16_t mono_segment = 0xB000;
inline constexpr int bytes_per_row = screen_columns * 2;
inline constexpr int video_bytes = bytes_per_row * screen_rows;  // 4000

class VideoMemory {
public:
    explicit VideoMemory(bool monochrome) : monochrome_(monochrome) {}

    bool monochrome() const { return monochrome_; }
    std::uint16_t segment() const { return monochrome_ ? mono_segment : colour_segment; }

    // Word access by byte offset in the adapter's segment; offsets beyond the
    // 80 x 25 cells are ignored on store and read as 0.
    void store_word(std::uint32_t offset, std::uint16_t word);
    std::uint16_t word_at(std::uint32_t offset) const;

    // Cell access by 0-based column and row.
    void put(int column, int row, std::uint8_t character, std::uint8_t attribute);
    std::uint16_t cell(int column, int row) const { return cells_[index(column, row)]; }
    std::uint8_t character(int column, int row) const { return static_cast<std::uint8_t>(cell(column, row) & 0xFF); }
    std::uint8_t attribute(int column, int row) const { return static_cast<std::uint8_t>(cell(column, row) >> 8); }

    const std::array<std::uint16_t, screen_columns * screen_rows>& cells() const { return cells_; }
    bool changed() const { return changed_; }
    std::uint64_t cell_changes() const { return cell_changes_; }
    std::uint64_t stores() const { return stores_; }
    void copy_to(ScreenImage& image);  // also clears the changed mark

private:
    static std::size_t index(int column, int row) { return static_cast<std::size_t>(row * screen_columns + column); }

    bool monochrome_;
    bool changed_ = true;
    std::uint64_t cell_changes_ = 0;
    std::uint64_t stores_ = 0;
    std::array<std::uint16_t, screen_columns * screen_rows> cells_{};
};

}  // namespace pc
