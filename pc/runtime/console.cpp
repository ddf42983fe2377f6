#include "pc/runtime/console.h"

#include <cstdio>

namespace pc {

void Console::window(int x1, int y1, int x2, int y2)
{
    if (x1 < 1 || y1 < 1 || x2 > screen_columns || y2 > screen_rows || x1 > x2 || y1 > y2) return;
    left_ = x1 - 1;
    top_ = y1 - 1;
    right_ = x2 - 1;
    bottom_ = y2 - 1;
    cursor_x_ = left_;
    cursor_y_ = top_;
}

void Console::clear_window()
{
    for (int row = top_; row <= bottom_; ++row)
        for (int column = left_; column <= right_; ++column) video_.put(column, row, ' ', attribute_);
    cursor_x_ = left_;
    cursor_y_ = top_;
}

void Console::go_to(int x, int y)
{
    const int column = left_ + x - 1;
    const int row = top_ + y - 1;
    if (x < 1 || y < 1 || column > right_ || row > bottom_) return;
    cursor_x_ = column;
    cursor_y_ = row;
}

void Console::text_color(int colour)
{
    const int blink = colour > 15 ? 0x80 : 0;
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x0F) | blink);
}

void Console::text_background(int colour)
{
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::write(std::string_view text)
{
    for (char c : text) write_char(static_cast<std::uint8_t>(c));
}

void Console::write_char(std::uint8_t ch)
{
    if (ch == 7) {
        if (bell_) bell_();
        return;
    }
    if (observer_) observer_(ch);
    switch (ch) {
    case 8:
        if (cursor_x_ > left_) --cursor_x_;
        return;
    case 10:
        line_feed();
        return;
    case 13:
        cursor_x_ = left_;
        return;
    default:
        video_.put(cursor_x_, cursor_y_, ch, attribute_);
        if (++cursor_x_ > right_) {
            cursor_x_ = left_;
            line_feed();
        }
    }
}

void Console::write_number(long value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*ld", width, value);
    write(text);
}

void Console::write_real(double value, int width, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    write(text);
}

void Console::write_line(std::string_view text)
{
    write(text);
    write("\r\n");
}

void Console::line_feed()
{
    if (cursor_y_ < bottom_)
        ++cursor_y_;
    else
        scroll_up();
}

void Console::scroll_up()
{
    for (int row = top_; row < bottom_; ++row)
        for (int column = left_; column <= right_; ++column) {
            video_.put(column, row, video_.character(column, row + 1), video_.attribute(column, row + 1));
        }
    for (int column = left_; column <= right_; ++column) video_.put(column, bottom_, ' ', attribute_);
}

}  // namespace pc
