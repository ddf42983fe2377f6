// The text console: a window on the screen with a cursor and a current text
// attribute, written through like the PC's text-mode console library.
//
// Positions given to the console are 1-based and relative to the current
// window; the window itself is set in absolute 1-based screen coordinates.
// Writing interprets four control characters (BEL sounds the bell, BS moves
// left within the line, LF moves down, CR returns to the window's left edge)
// and draws every other byte as its code page 437 glyph.  Writing past the
// window's right edge continues on the next line; moving below its last line
// scrolls the window up by one line, cleared in the current attribute.
//
// Colours: a foreground above 15 means its low four bits, blinking; a
// background uses its low three bits.
//
// An output observer, when set, is handed every byte written, BEL apart (a
// sound, not text), before the console draws it: a line-output program's
// text reaches the standard output that way (pc/runtime/line_output.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/hardware/video.h"

namespace pc {

class Console {
public:
    Console(VideoMemory& video, std::function<void()> bell) : video_(video), bell_(std::move(bell)) {}

    // Ignored unless 1 <= x1 <= x2 <= 80 and 1 <= y1 <= y2 <= 25.  Moves the
    // cursor to the window's top-left corner.
    void window(int x1, int y1, int x2, int y2);
    void clear_window();   // blanks in the current attribute, cursor to (1, 1)
    void go_to(int x, int y);  // ignored outside the window
    int where_x() const { return cursor_x_ - left_ + 1; }
    int where_y() const { return cursor_y_ - top_ + 1; }
    // The window's corners, 1-based screen coordinates.
    int window_left() const { return left_ + 1; }
    int window_top() const { return top_ + 1; }
    int window_right() const { return right_ + 1; }
    int window_bottom() const { return bottom_ + 1; }

    void text_color(int colour);
    void text_background(int colour);
    std::uint8_t text_attribute() const { return attribute_; }
    void set_text_attribute(std::uint8_t attribute) { attribute_ = attribute; }

    void write(std::string_view text);
    void write_char(std::uint8_t ch);
    // Right-aligned in at least `width` positions.
    void write_number(long value, int width = 0);
    // Fixed notation with `decimals` places, right-aligned in at least `width`.
    void write_real(double value, int width, int decimals);
    void write_line(std::string_view text = {});  // text, then CR LF

    void set_output_observer(std::function<void(std::uint8_t)> observer) { observer_ = std::move(observer); }

    // Absolute 0-based cursor, for the terminal.
    int cursor_column() const { return cursor_x_; }
    int cursor_row() const { return cursor_y_; }

private:
    void line_feed();
    void scroll_up();

    VideoMemory& video_;
    std::function<void()> bell_;
    std::function<void(std::uint8_t)> observer_;
    // Window and cursor, absolute and 0-based.
    int left_ = 0, top_ = 0, right_ = screen_columns - 1, bottom_ = screen_rows - 1;
    int cursor_x_ = 0, cursor_y_ = 0;
    std::uint8_t attribute_ = 0x07;
};

}  // namespace pc
