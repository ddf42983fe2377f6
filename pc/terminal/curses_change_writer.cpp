#include "pc/terminal/curses_change_writer.h"

#include <algorithm>
#include <cstring>

#include "pc/terminal/codepage437.h"
#include "pc/terminal/curses_cell_look.h"
#include "pc/terminal/terminfo_strings.h"

namespace pc {
namespace {

// curses hands the bytes of the strings that set a cell style to a plain
// function, one at a time: they are gathered into the update being composed.
std::string* gathering = nullptr;
int gather_byte(SCREEN*, int byte)
{
    gathering->push_back(static_cast<char>(byte));
    return byte;
}

}  // namespace

ChangeWriter::ChangeWriter(SCREEN* screen, ColourDepth depth, const Glyphs& glyphs)
    : screen_(screen),
      depth_(depth),
      glyphs_(glyphs),
      cursor_address_(terminfo_string("cup")),
      erase_characters_(terminfo_string("ech")),
      erases_in_colour_(tigetflag("bce") > 0),
      moves_keep_style_(tigetflag("msgr") > 0)
{
}

std::string ChangeWriter::changes(const ScreenImage& image, const std::vector<ChangedRun>& runs)
{
    std::string out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ChangedRun& run = runs[i];
        int end = run.first_column + run.length;
        if (i + 1 < runs.size() && cheaper_drawn_than_passed(image, run, runs[i + 1])) end = runs[i + 1].first_column;
        put_cells(out, image, run.row, run.first_column, end);
    }
    move_cursor(out, {std::clamp(image.cursor_row, 0, screen_rows - 1), std::clamp(image.cursor_column, 0, screen_columns - 1)});
    return out;
}

std::string ChangeWriter::move_to(Position to)
{
    std::string out;
    move_cursor(out, to);
    return out;
}

// The gap's cells share the style of the run's last cell, so drawing them
// costs their glyphs alone.
bool ChangeWriter::cheaper_drawn_than_passed(const ScreenImage& image, const ChangedRun& run, const ChangedRun& next) const
{
    if (next.row != run.row) return false;
    const auto row_start = static_cast<std::size_t>(run.row * screen_columns);
    const std::uint16_t style_of_run_end = image.words[row_start + static_cast<std::size_t>(run.first_column + run.length - 1)] & 0xFF00;
    std::size_t glyph_bytes = 0;
    for (int column = run.first_column + run.length; column < next.first_column; ++column) {
        const std::uint16_t word = image.words[row_start + static_cast<std::size_t>(column)];
        if ((word & 0xFF00) != style_of_run_end) return false;
        const auto code = static_cast<std::uint8_t>(word & 0xFF);
        std::string glyph;
        if (glyphs_.unicode(code)) append_cp437_as_utf8(glyph, code);
        glyph_bytes += std::max<std::size_t>(glyph.size(), 1);
    }
    return glyph_bytes < move_length({next.row, next.first_column});
}

void ChangeWriter::put_cells(std::string& out, const ScreenImage& image, int row, int from_column, int to_column)
{
    const auto row_start = static_cast<std::size_t>(row * screen_columns);
    for (int column = from_column; column < to_column;) {
        move_cursor(out, {row, column});
        const std::uint16_t word = image.words[row_start + static_cast<std::size_t>(column)];
        int blanks = 0;
        while (column + blanks < to_column && image.words[row_start + static_cast<std::size_t>(column + blanks)] == word &&
               erasable(word, image.monochrome))
            ++blanks;
        const char* erase = erase_characters_ ? tiparm(erase_characters_, blanks) : nullptr;
        if (erase && static_cast<std::size_t>(blanks) > std::strlen(erase) + move_length({row, column + blanks})) {
            put_cell(out, word, image.monochrome);  // the style, and the first blank
            append_without_padding(out, tiparm(erase_characters_, blanks - 1));  // the cursor stays
            column += blanks;
            continue;
        }
        put_cell(out, word, image.monochrome);
        ++column;
    }
}

// A blank whose look an erase gives: no underline or reverse, and a
// background the erase can take.
bool ChangeWriter::erasable(std::uint16_t word, bool monochrome) const
{
    const CellStyle style = cell_style(static_cast<std::uint8_t>(word >> 8), monochrome, depth_);
    const bool blank = style.blank || cp437_to_unicode(static_cast<std::uint8_t>(word & 0xFF)) == U' ';
    const bool colours_kept = depth_ == ColourDepth::none || style.background < 0 || erases_in_colour_;
    return blank && !style.underline && !style.reverse && colours_kept;
}

std::size_t ChangeWriter::move_length(Position to) const
{
    std::string move;
    append_without_padding(move, tiparm(cursor_address_, to.row, to.column));
    return move.size();
}

void ChangeWriter::move_cursor(std::string& out, Position to)
{
    if (cursor_ == to) return;
    if (!moves_keep_style_) set_style(out, A_NORMAL, 0);
    append_without_padding(out, tiparm(cursor_address_, to.row, to.column));
    cursor_ = to;
}

void ChangeWriter::put_cell(std::string& out, std::uint16_t word, bool monochrome)
{
    const auto [code, pair, look_attributes] = cell_look(word, monochrome, depth_);
    attr_t attributes = look_attributes;
    const Glyphs::Bytes glyph = glyphs_.bytes(code);
    if (glyph.alternate_set) attributes |= A_ALTCHARSET;
    set_style(out, attributes, pair);
    out += glyph.text;
    // Past the terminal's last column the cursor has wrapped, or waits to.
    if (++cursor_.column >= columns_) cursor_ = {};
}

// curses sends only what differs from the style it last set (colour pair
// included, which it compares as part of the attributes) and keeps track of
// it for its own drawing.
void ChangeWriter::set_style(std::string& out, attr_t attributes, short pair)
{
    gathering = &out;
    vid_puts_sp(screen_, attributes | static_cast<attr_t>(COLOR_PAIR(pair)), pair, nullptr, gather_byte);
    gathering = nullptr;
}

}  // namespace pc
