// The curses terminal: opening and restoring the tty, the cell styles and
// colour pairs, drawing the differences, reading the keys.
//
// Colour pairs are allocated once at opening, one per (foreground,
// background) the styles can ask for, so drawing never runs out:
//
//   depth     pairs                      pair number
//   sixteen   fg 0-15 x bg 0-7 (128)     1 + bg * 16 + fg
//   eight     fg 0-7 x bg 0-7, fg != bg  bg * 8 + fg   (never pair 0)
//
// A blank cell is a space, drawn with any foreground other than its
// background, so black-on-black never needs a pair of its own.
#include "pc/terminal_curses.h"

#include "pc/codepage437.h"
#include "pc/host_restore.h"
#include "pc/keymap.h"
#include "pc/screen_diff.h"
#include "tty/tty.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

// Last: curses defines macros that clash with names in the standard headers.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace pc {
namespace {

// What most terminals take: normal attributes, the cursor shown, the main
// screen, cursor keys in normal mode and the keypad numeric.
constexpr const char* ansi_reset_sequence = "\033[0m\033[?25h\033[?1049l\033[?1l\033>";
constexpr int escape_delay_ms = 25;

// CGA colour numbers (IRGB, blue in bit 0) to curses colours (red in bit 0).
constexpr std::array<short, 8> curses_colour_of_cga = {
    COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};
static_assert(curses_colour_of_cga.size() == 8);

// How bright a CGA base colour looks (green brightest, blue darkest); decides
// which of text and background is the ink on a terminal without colours.
constexpr std::array<int, 8> brightness_of_cga = {0, 1, 6, 7, 3, 4, 9, 10};
static_assert(brightness_of_cga.size() == 8);

CellStyle mda_style(std::uint8_t attribute)
{
    CellStyle style;
    const int shape = attribute & 0x77;
    if (shape == 0x00) {
        style.blank = true;
        return style;
    }
    style.reverse = shape == 0x70;
    style.underline = shape == 0x01;
    style.bold = (attribute & 0x08) != 0;
    style.blink = (attribute & 0x80) != 0;
    return style;
}

short pair_number(int foreground, int background, ColourDepth depth)
{
    return static_cast<short>(depth == ColourDepth::sixteen ? 1 + background * 16 + foreground
                                                            : background * 8 + foreground);
}

short colour_pair(const CellStyle& style, ColourDepth depth)
{
    if (depth == ColourDepth::none || style.background < 0) return 0;
    const int foreground = style.blank ? style.background ^ 7 : style.foreground;
    return pair_number(foreground, style.background, depth);
}

// Home and End in the forms terminals send whatever their terminfo entry
// says: tmux and screen send ESC [1~ and ESC [4~, xterm out of keypad mode
// ESC [H and ESC [F.  End is the way out of the TNC terminal.
void define_other_home_and_end_forms()
{
    static constexpr std::array<std::pair<const char*, int>, 6> forms{{
        {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[H", KEY_HOME},
        {"\033[F", KEY_END},   {"\033OH", KEY_HOME}, {"\033OF", KEY_END},
    }};
    for (const auto& [sequence, key] : forms)
        if (key_defined(sequence) == 0) define_key(sequence, key);
}

ColourDepth start_colours()
{
    if (!has_colors() || start_color() == ERR) return ColourDepth::none;
    ColourDepth depth = ColourDepth::none;
    if (COLORS >= 16 && COLOR_PAIRS > 128)
        depth = ColourDepth::sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
        depth = ColourDepth::eight;
    const int foregrounds = depth == ColourDepth::sixteen ? 16 : 8;
    for (int background = 0; depth != ColourDepth::none && background < 8; ++background) {
        for (int foreground = 0; foreground < foregrounds; ++foreground) {
            if (depth == ColourDepth::eight && foreground == background) continue;
            init_pair(pair_number(foreground, background, depth), static_cast<short>(foreground),
                      static_cast<short>(background));
        }
    }
    return depth;
}

attr_t attributes_of(const CellStyle& style)
{
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.underline) attributes |= A_UNDERLINE;
    if (style.reverse) attributes |= A_REVERSE;
    return attributes;
}

// The line-drawing symbols by their code in the VT100 line-drawing set
// (terminfo's acsc maps each to the terminal's own character, and curses's
// ACS characters are these), with the ASCII character curses draws on a
// terminal that has no such symbol.
struct LineCharacter {
    char vt100;
    char ascii;
};
constexpr std::array<LineCharacter, 26> line_characters = {{
    {'\0', ' '},                                     // LineSymbol::none: no symbol
    {'l', '+'}, {'k', '+'}, {'m', '+'}, {'j', '+'},  // corners
    {'t', '+'}, {'u', '+'}, {'w', '+'}, {'v', '+'},  // tees
    {'q', '-'}, {'x', '|'}, {'n', '+'},              // lines and cross
    {'0', '#'}, {'a', ':'}, {'`', '+'}, {'~', 'o'},  // block, checkerboard, diamond, bullet
    {'f', '\''}, {'g', '#'}, {'{', '*'}, {'}', 'f'}, // degree, plus-minus, pi, sterling
    {'y', '<'}, {'z', '>'},                          // less and greater or equal
    {',', '<'}, {'+', '>'}, {'-', '^'}, {'.', 'v'},  // arrows left, right, up, down
}};
static_assert(line_characters.size() == static_cast<std::size_t>(LineSymbol::down_arrow) + 1);

const LineCharacter& line_character(LineSymbol symbol)
{
    return line_characters[static_cast<std::size_t>(symbol)];
}

// The terminal's line-drawing characters exist only once curses has read the
// terminal's description, so they are looked up at drawing time.
chtype plain_character(std::uint8_t code)
{
    const PlainGlyph glyph = cp437_plain_glyph(code);
    if (glyph.symbol == LineSymbol::none) return static_cast<unsigned char>(glyph.ascii);
    return NCURSES_ACS(line_character(glyph.symbol).vt100);
}

// A terminfo string capability, or null where the terminal has none.
const char* terminfo_string(const char* name)
{
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1)) ? nullptr : value;
}

// Greedy word wrapping; a newline forces a break, a word wider than the
// screen is cut.
std::vector<std::string> wrap_words(const std::string& text, int width)
{
    std::vector<std::string> lines;
    if (width <= 0) return lines;
    const auto limit = static_cast<std::size_t>(width);
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > limit) lines.push_back(std::exchange(line, {}));
        while (word.size() > limit) {
            lines.push_back(word.substr(0, limit));
            word.erase(0, limit);
        }
        line += (line.empty() ? "" : " ") + word;
        if (end < text.size() && text[end] == '\n') lines.push_back(std::exchange(line, {}));
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string describe_fd(int fd)
{
    if (fd == STDIN_FILENO) return "standard input";
    if (fd == STDOUT_FILENO) return "standard output";
    return "descriptor " + std::to_string(fd);
}

// curses reads and writes through FILE streams; closing a copy of the
// descriptor leaves the caller's own open.
FILE* open_copy(int fd, const char* mode)
{
    const int copy = ::dup(fd);
    if (copy < 0) return nullptr;
    FILE* file = ::fdopen(copy, mode);
    if (!file) ::close(copy);
    return file;
}

// A terminal string as bytes for the terminal: padding ("$<5>") is a delay
// for tputs, not something to send.
void append_without_padding(std::string& out, const char* capability)
{
    for (const char* at = capability; at && *at; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            if (const char* end = std::strchr(at, '>')) {
                at = end;
                continue;
            }
        }
        out += *at;
    }
}

// The terminal was told its new size (SIGWINCH).  A handler reaches only
// globals; there is one curses terminal at a time.
volatile std::sig_atomic_t size_signalled = 0;
void note_size_signal(int) { size_signalled = 1; }

// curses hands the bytes of the strings that set a cell style to a plain
// function, one at a time: they are gathered into the update being composed.
std::string* gathering = nullptr;
int gather_byte(SCREEN*, int byte)
{
    gathering->push_back(static_cast<char>(byte));
    return byte;
}

}  // namespace

CellStyle cell_style(std::uint8_t attribute, bool monochrome_adapter, ColourDepth depth)
{
    if (monochrome_adapter) return mda_style(attribute);
    const int foreground = attribute & 0x0F;
    const int base = foreground & 0x07;
    const int background = (attribute >> 4) & 0x07;
    const bool bright = (foreground & 0x08) != 0;
    CellStyle style;
    if (depth != ColourDepth::none) style.background = curses_colour_of_cga[background];
    if (foreground == background) {
        style.blank = true;
        style.foreground = style.background;
        return style;
    }
    style.blink = (attribute & 0x80) != 0;
    switch (depth) {
    case ColourDepth::none:
        style.bold = bright;
        style.reverse = brightness_of_cga[background] > brightness_of_cga[base];
        break;
    case ColourDepth::sixteen:
        style.foreground = static_cast<short>(curses_colour_of_cga[base] + (bright ? 8 : 0));
        break;
    case ColourDepth::eight:
        if (base == background) {
            // Bold in the background's own colour vanishes on many terminals:
            // take the plain colour farthest from the background instead.
            style.foreground = background == 7 ? COLOR_BLACK : COLOR_WHITE;
        } else {
            style.foreground = curses_colour_of_cga[base];
            style.bold = bright;
        }
        break;
    }
    return style;
}

std::vector<std::string> too_small_message(int columns, int rows)
{
    const std::string needed = std::to_string(screen_columns) + "x" + std::to_string(screen_rows);
    const std::string found = std::to_string(columns) + "x" + std::to_string(rows);
    const std::array<std::string, 3> wordings = {
        "kova needs a terminal of at least " + needed + " characters;\nthis one is " + found +
            ".\nPlease enlarge the window or choose a smaller font.",
        "kova needs at least " + needed + "; this terminal is " + found + ".",
        "kova needs " + needed,
    };
    for (const std::string& text : wordings) {
        std::vector<std::string> lines = wrap_words(text, columns);
        if (lines.size() <= static_cast<std::size_t>(std::max(rows, 0))) return lines;
    }
    std::vector<std::string> lines = wrap_words(wordings.back(), columns);
    lines.resize(static_cast<std::size_t>(std::max(rows, 0)));
    return lines;
}

std::string terminal_reset_sequence(const TerminalResetStrings& strings)
{
    std::string sequence;
    for (const char* capability : {strings.leave_alternate_charset, strings.reset_attributes, strings.original_colours,
                                   strings.show_cursor, strings.leave_alternate_screen, strings.leave_keypad_transmit})
        append_without_padding(sequence, capability);
    if (sequence.empty()) return ansi_reset_sequence;
    if (!strings.leave_alternate_screen) append_without_padding(sequence, strings.clear_screen);
    return sequence;
}

class CursesTerminal final : public Terminal {
public:
    CursesTerminal(SCREEN* screen, FILE* input, FILE* output, int tty_fd, const termios& saved, bool utf8);
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;
    ~CursesTerminal() override { restore(); }

    void present(const ScreenImage& image) override;
    bool size_changed() const override { return size_signalled != 0; }
    int input_fd() const override { return restored_ || hung_up_ ? -1 : fileno(input_); }
    TerminalInput read_input() override;
    void bell() override;
    void restore() override;

private:
    struct Size {
        int columns = 0;
        int rows = 0;
        bool operator==(const Size&) const = default;
    };

    // A place on the terminal, 0-based; row -1: not known.
    struct Position {
        int row = -1;
        int column = -1;
        bool operator==(const Position&) const = default;
    };

    Size measure() const;
    bool too_small() const { return size_.columns < screen_columns || size_.rows < screen_rows; }
    void adopt_size(Size size);
    // The size SIGWINCH told of, measured and adopted now.
    void take_signalled_size();
    void draw(const ScreenImage& image);
    // The whole picture through curses.
    void repaint(const ScreenImage& image);
    void draw_cell(int row, int column, std::uint16_t word, bool monochrome);
    void draw_size_message();
    void refresh_everything();
    // The changed runs and the cursor as bytes of this terminal's own.
    void send_changes(const ScreenImage& image, const std::vector<ChangedRun>& runs);
    bool ends_in_scrolling_corner(const std::vector<ChangedRun>& runs) const;
    bool cheaper_drawn_than_passed(const ScreenImage& image, const ChangedRun& run, const ChangedRun& next) const;
    void put_cells(std::string& out, const ScreenImage& image, int row, int from_column, int to_column);
    bool erasable(std::uint16_t word, bool monochrome) const;
    std::size_t move_length(Position to) const;
    void move_cursor(std::string& out, Position to);
    // What a cell is drawn with: its character (a space where the text is
    // invisible), colour pair and attributes.
    struct CellLook {
        std::uint8_t code;
        short pair;
        attr_t attributes;
    };
    CellLook look_of(std::uint16_t word, bool monochrome) const;
    void put_cell(std::string& out, std::uint16_t word, bool monochrome);
    void set_style(std::string& out, attr_t attributes, short pair);
    void hand_cursor_to_curses();
    void send_bytes(const std::string& bytes);
    bool tty_gone() const;

    SCREEN* screen_;
    FILE* input_;
    FILE* output_;
    int tty_fd_;
    termios saved_;
    ColourDepth depth_ = ColourDepth::none;
    std::array<wchar_t, 256> unicode_glyph_{};  // L'\0': draw the plain stand-in
    Size size_;
    std::optional<ScreenImage> latest_;  // the last picture given
    std::optional<ScreenImage> shown_;   // what the terminal shows; empty: nothing known
    std::string clear_on_leaving_;       // where there is no alternate screen: the terminal's clear
    const char* cursor_address_ = nullptr;  // cup
    const char* erase_characters_ = nullptr;  // ech: blanks from the cursor on, which stays
    bool erases_in_colour_ = false;         // bce: erased cells take the background colour set
    std::array<char, 128> line_drawing_{};  // acsc: the terminal's character for a VT100 code; 0: none
    bool moves_keep_style_ = false;         // msgr: the cursor may move with a style set
    bool corner_scrolls_ = false;           // am without xenl: the last cell scrolls the screen
    Position cursor_;                       // where the terminal's cursor is
    Position curses_cursor_;                // where curses left it, and so believes it is
    struct sigaction previous_size_action_ {};
    bool hung_up_ = false;
    bool restored_ = false;
};

CursesTerminal::CursesTerminal(SCREEN* screen, FILE* input, FILE* output, int tty_fd, const termios& saved,
                               bool utf8)
    : screen_(screen), input_(input), output_(output), tty_fd_(tty_fd), saved_(saved)
{
    set_term(screen_);
    const std::string reset = terminal_reset_sequence({
        .leave_alternate_charset = terminfo_string("rmacs"),
        .reset_attributes = terminfo_string("sgr0"),
        .original_colours = terminfo_string("op"),
        .show_cursor = terminfo_string("cnorm"),
        .leave_alternate_screen = terminfo_string("rmcup"),
        .leave_keypad_transmit = terminfo_string("rmkx"),
        .clear_screen = terminfo_string("clear"),
    });
    if (!terminfo_string("rmcup")) append_without_padding(clear_on_leaving_, terminfo_string("clear"));
    host::remember_terminal(tty_fd_, saved_, reset.c_str());
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    define_other_home_and_end_forms();
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    set_escdelay(escape_delay_ms);
    depth_ = start_colours();
    cursor_address_ = terminfo_string("cup");
    erase_characters_ = terminfo_string("ech");
    erases_in_colour_ = tigetflag("bce") > 0;
    if (const char* acsc = terminfo_string("acsc"))
        for (const char* pair = acsc; pair[0] && pair[1]; pair += 2)
            if (static_cast<unsigned char>(pair[0]) < line_drawing_.size()) line_drawing_[static_cast<unsigned char>(pair[0])] = pair[1];
    moves_keep_style_ = tigetflag("msgr") > 0;
    corner_scrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    // A new size is measured when the terminal says so, not at every picture.
    struct sigaction size_action {};
    size_action.sa_handler = note_size_signal;
    sigemptyset(&size_action.sa_mask);
    size_action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &size_action, &previous_size_action_);
    for (std::size_t code = 0; code < unicode_glyph_.size(); ++code) {
        const auto glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(code)));
        // A glyph the locale thinks wide (or unknown) would shift the row.
        if (utf8 && ::wcwidth(glyph) == 1) unicode_glyph_[code] = glyph;
    }
    adopt_size(measure());
}

void CursesTerminal::present(const ScreenImage& image)
{
    if (restored_ || hung_up_) return;
    size_signalled = 0;  // the size is measured now
    latest_ = image;
    if (const Size now = measure(); now != size_)
        adopt_size(now);
    else if (!too_small())
        draw(image);
}

TerminalInput CursesTerminal::read_input()
{
    TerminalInput input;
    if (restored_) return input;
    if (hung_up_ || tty_gone()) {
        hung_up_ = true;
        input.hung_up = true;
        return input;
    }
    wint_t code = 0;
    // A key typed while the terminal is too small would act unseen.
    if (size_signalled) take_signalled_size();
    for (int kind = wget_wch(stdscr, &code); kind != ERR; kind = wget_wch(stdscr, &code)) {
        const std::size_t before = input.keys.size();
        decode_key(static_cast<int>(code), kind == KEY_CODE_YES, input);
        if (too_small() && input.keys.size() > before) {
            input.keys.resize(before);
            input.keys_refused = true;
        }
    }
    return input;
}

void CursesTerminal::bell()
{
    if (!restored_ && !hung_up_) beep();
}

void CursesTerminal::restore()
{
    if (restored_) return;
    restored_ = true;
    set_term(screen_);
    hand_cursor_to_curses();
    ::sigaction(SIGWINCH, &previous_size_action_, nullptr);
    endwin();
    delscreen(screen_);
    if (!clear_on_leaving_.empty() && !hung_up_) {
        std::fputs(clear_on_leaving_.c_str(), output_);
        std::fflush(output_);
    }
    std::fclose(output_);
    std::fclose(input_);
    // endwin puts back what curses found; these are what was there before it.
    tty::restore(tty_fd_, saved_);
    host::forget(tty_fd_);
}

CursesTerminal::Size CursesTerminal::measure() const
{
    winsize window{};
    if (::ioctl(tty_fd_, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0)
        return {window.ws_col, window.ws_row};
    Size size;
    getmaxyx(stdscr, size.rows, size.columns);
    return size;
}

void CursesTerminal::take_signalled_size()
{
    size_signalled = 0;
    if (const Size now = measure(); now != size_) adopt_size(now);
}

void CursesTerminal::adopt_size(Size size)
{
    if (is_term_resized(size.rows, size.columns)) resize_term(size.rows, size.columns);
    size_ = size;
    // The terminal may have rewrapped or scrolled what it showed: repaint all.
    shown_.reset();
    werase(stdscr);
    if (too_small()) {
        draw_size_message();
        refresh_everything();
    } else if (latest_) {
        repaint(*latest_);
    } else {
        refresh_everything();
    }
}

void CursesTerminal::draw(const ScreenImage& image)
{
    if (!shown_) {
        repaint(image);
        return;
    }
    const std::vector<ChangedRun> runs = changed_runs(&*shown_, image);
    const bool same_cursor = shown_->cursor_column == image.cursor_column && shown_->cursor_row == image.cursor_row &&
                             shown_->cursor_visible == image.cursor_visible;
    if (runs.empty() && same_cursor) return;
    if (ends_in_scrolling_corner(runs))
        repaint(image);
    else
        send_changes(image, runs);
}

void CursesTerminal::repaint(const ScreenImage& image)
{
    for (int row = 0; row < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column)
            draw_cell(row, column, image.words[static_cast<std::size_t>(row * screen_columns + column)], image.monochrome);
    wmove(stdscr, std::clamp(image.cursor_row, 0, screen_rows - 1),
          std::clamp(image.cursor_column, 0, screen_columns - 1));
    curs_set(image.cursor_visible ? 1 : 0);
    refresh_everything();
    shown_ = image;
}

// What the terminal shows is not what curses drew last (send_changes draws
// past it), so curses clears the screen and draws all it holds.
void CursesTerminal::refresh_everything()
{
    hand_cursor_to_curses();
    clearok(curscr, TRUE);
    wrefresh(stdscr);
    cursor_ = curses_cursor_ = {getcury(stdscr), getcurx(stdscr)};
}

// An update costs what it changes: a cursor move to each run (none where
// the cursor already is), a style only where it differs from the one the
// terminal is in (it stays set between updates), the glyphs, and the move
// back to the program's cursor.  A short unchanged gap between two runs of
// a row is drawn again where that costs less than the move over it, and a
// long stretch of blanks is erased rather than written.
void CursesTerminal::send_changes(const ScreenImage& image, const std::vector<ChangedRun>& runs)
{
    std::string out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ChangedRun& run = runs[i];
        int end = run.first_column + run.length;
        if (i + 1 < runs.size() && cheaper_drawn_than_passed(image, run, runs[i + 1])) end = runs[i + 1].first_column;
        put_cells(out, image, run.row, run.first_column, end);
    }
    move_cursor(out, {std::clamp(image.cursor_row, 0, screen_rows - 1), std::clamp(image.cursor_column, 0, screen_columns - 1)});
    send_bytes(out);
    curs_set(image.cursor_visible ? 1 : 0);
    shown_ = image;
}

// On a terminal of exactly 80x25 that wraps as soon as its last column is
// written, writing the last cell scrolls the screen; curses knows how to
// fill that cell.
bool CursesTerminal::ends_in_scrolling_corner(const std::vector<ChangedRun>& runs) const
{
    const bool corner_is_ours = size_ == Size{screen_columns, screen_rows};
    return corner_scrolls_ && corner_is_ours && !runs.empty() && runs.back().row == screen_rows - 1 &&
           runs.back().first_column + runs.back().length == screen_columns;
}

// The gap's cells share the style of the run's last cell, so drawing them
// costs their glyphs alone.
bool CursesTerminal::cheaper_drawn_than_passed(const ScreenImage& image, const ChangedRun& run, const ChangedRun& next) const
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
        if (unicode_glyph_[code]) append_cp437_as_utf8(glyph, code);
        glyph_bytes += std::max<std::size_t>(glyph.size(), 1);
    }
    return glyph_bytes < move_length({next.row, next.first_column});
}

void CursesTerminal::put_cells(std::string& out, const ScreenImage& image, int row, int from_column, int to_column)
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
bool CursesTerminal::erasable(std::uint16_t word, bool monochrome) const
{
    const CellStyle style = cell_style(static_cast<std::uint8_t>(word >> 8), monochrome, depth_);
    const bool blank = style.blank || cp437_to_unicode(static_cast<std::uint8_t>(word & 0xFF)) == U' ';
    const bool colours_kept = depth_ == ColourDepth::none || style.background < 0 || erases_in_colour_;
    return blank && !style.underline && !style.reverse && colours_kept;
}

std::size_t CursesTerminal::move_length(Position to) const
{
    std::string move;
    append_without_padding(move, tiparm(cursor_address_, to.row, to.column));
    return move.size();
}

void CursesTerminal::move_cursor(std::string& out, Position to)
{
    if (cursor_ == to) return;
    if (!moves_keep_style_) set_style(out, A_NORMAL, 0);
    append_without_padding(out, tiparm(cursor_address_, to.row, to.column));
    cursor_ = to;
}

CursesTerminal::CellLook CursesTerminal::look_of(std::uint16_t word, bool monochrome) const
{
    const CellStyle style = cell_style(static_cast<std::uint8_t>(word >> 8), monochrome, depth_);
    return {static_cast<std::uint8_t>(style.blank ? ' ' : word & 0xFF), colour_pair(style, depth_), attributes_of(style)};
}

void CursesTerminal::put_cell(std::string& out, std::uint16_t word, bool monochrome)
{
    const auto [code, pair, look_attributes] = look_of(word, monochrome);
    attr_t attributes = look_attributes;
    std::string glyph;
    const PlainGlyph plain = cp437_plain_glyph(code);
    const LineCharacter& line = line_character(plain.symbol);
    if (unicode_glyph_[code]) {
        append_cp437_as_utf8(glyph, code);
    } else if (plain.symbol == LineSymbol::none) {
        glyph = plain.ascii;
    } else if (const char drawn = line_drawing_[static_cast<unsigned char>(line.vt100)]) {
        attributes |= A_ALTCHARSET;
        glyph = drawn;
    } else {
        glyph = line.ascii;
    }
    set_style(out, attributes, pair);
    out += glyph;
    // Past the terminal's last column the cursor has wrapped, or waits to.
    if (++cursor_.column >= size_.columns) cursor_ = {};
}

// curses sends only what differs from the style it last set (colour pair
// included, which it compares as part of the attributes) and keeps track of
// it for its own drawing.
void CursesTerminal::set_style(std::string& out, attr_t attributes, short pair)
{
    gathering = &out;
    vid_puts_sp(screen_, attributes | static_cast<attr_t>(COLOR_PAIR(pair)), pair, nullptr, gather_byte);
    gathering = nullptr;
}

// Before curses draws or ends: its moves start from where it believes the
// cursor is.
void CursesTerminal::hand_cursor_to_curses()
{
    if (cursor_ == curses_cursor_) return;
    std::string out;
    move_cursor(out, curses_cursor_);
    send_bytes(out);
}

void CursesTerminal::send_bytes(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), output_);
    std::fflush(output_);
}

void CursesTerminal::draw_cell(int row, int column, std::uint16_t word, bool monochrome)
{
    const auto [code, pair, attributes] = look_of(word, monochrome);
    if (const wchar_t glyph = unicode_glyph_[code]) {
        const std::array<wchar_t, 2> text = {glyph, L'\0'};
        cchar_t cell{};
        setcchar(&cell, text.data(), attributes, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &cell);
    } else {
        mvwaddch(stdscr, row, column, plain_character(code) | attributes | COLOR_PAIR(pair));
    }
}

void CursesTerminal::draw_size_message()
{
    const std::vector<std::string> lines = too_small_message(size_.columns, size_.rows);
    const int top = (size_.rows - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int length = static_cast<int>(lines[i].size());
        mvwaddnstr(stdscr, top + static_cast<int>(i), (size_.columns - length) / 2, lines[i].c_str(), length);
    }
    curs_set(0);
}

bool CursesTerminal::tty_gone() const
{
    std::array<pollfd, 2> fds = {pollfd{fileno(input_), POLLIN, 0}, pollfd{tty_fd_, POLLOUT, 0}};
    if (::poll(fds.data(), fds.size(), 0) < 0) return false;
    return std::any_of(fds.begin(), fds.end(),
                       [](const pollfd& fd) { return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; });
}

CursesTerminalOpening open_curses_terminal(int input_fd, int output_fd)
{
    const auto failure = [](std::string reason) { return CursesTerminalOpening{nullptr, std::move(reason)}; };
    for (int fd : {input_fd, output_fd})
        if (!::isatty(fd)) return failure(describe_fd(fd) + " is not a terminal");
    termios saved{};
    if (const int error = tty::get(output_fd, saved); error != 0)
        return failure("cannot read the settings of the terminal: " + std::string(std::strerror(error)));
    const char* type = std::getenv("TERM");
    if (!type || !*type) return failure("TERM is not set, so the kind of terminal is unknown");

    host::remember_terminal(output_fd, saved, ansi_reset_sequence);
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // the programs format numbers the C way
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    FILE* output = open_copy(output_fd, "w");
    FILE* input = open_copy(input_fd, "r");
    SCREEN* screen = output && input ? newterm(nullptr, output, input) : nullptr;
    std::string why;
    if (!output || !input)
        why = "cannot open the terminal: " + std::string(std::strerror(errno));
    else if (!screen)
        why = "no description of the terminal type \"" + std::string(type) + "\" was found (check TERM)";
    else if (!terminfo_string("cup"))
        why = "the terminal type \"" + std::string(type) + "\" cannot move its cursor, which kova needs";
    if (!why.empty()) {
        if (screen) {
            endwin();
            delscreen(screen);
        }
        for (FILE* file : {output, input})
            if (file) std::fclose(file);
        tty::restore(output_fd, saved);
        host::forget(output_fd);
        return failure(why);
    }
    return {std::make_unique<CursesTerminal>(screen, input, output, output_fd, saved, utf8), {}};
}

}  // namespace pc
