// The curses terminal: opening and restoring the tty, what to draw when,
// reading the keys.
#include "pc/terminal/terminal_curses.h"

#include "pc/host/host_restore.h"
#include "pc/terminal/curses_cell_look.h"
#include "pc/terminal/curses_change_writer.h"
#include "pc/terminal/curses_glyphs.h"
#include "pc/terminal/keymap.h"
#include "pc/terminal/screen_diff.h"
#include "pc/terminal/terminal_size.h"
#include "pc/terminal/terminfo_strings.h"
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "pc/terminal/curses_include.h"

namespace pc {
namespace {

constexpr int escape_delay_ms = 25;

// curses takes the tty over: raw keys, no echo, keypad decoding,
// non-blocking reads, a short Escape delay, the colours.
ColourDepth take_over()
{
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    set_escdelay(escape_delay_ms);
    return start_colours();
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

}  // namespace

class CursesTerminal final : public Terminal {
public:
    // Pre: curses has taken the tty over (take_over), with `depth` colours;
    // `backspace` from the tty's settings as they were found.
    CursesTerminal(SCREEN* screen, FILE* input, FILE* output, int tty_fd, bool utf8, ColourDepth depth,
                   BackspaceBytes backspace);
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;
    ~CursesTerminal() override { restore(); }

    void present(const ScreenImage& image) override;
    bool size_changed() const override { return size_signal_.signalled(); }
    bool screen_hidden() override;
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
    using Position = ChangeWriter::Position;

    Size measure() const;
    bool too_small() const { return size_.columns < screen_columns || size_.rows < screen_rows; }
    void adopt_size(Size size);
    // The size SIGWINCH told of, measured and adopted now; after a
    // resumption, all drawn again whatever the size.
    void take_signalled_size();
    void draw(const ScreenImage& image);
    // The whole picture through curses.
    void repaint(const ScreenImage& image);
    void draw_cell(int row, int column, std::uint16_t word, bool monochrome);
    void draw_size_message();
    void refresh_everything();
    bool ends_in_scrolling_corner(const std::vector<ChangedRun>& runs) const;
    void hand_cursor_to_curses();
    void send_bytes(const std::string& bytes);
    bool tty_gone() const;

    SCREEN* screen_;
    FILE* input_;
    FILE* output_;
    int tty_fd_;
    ColourDepth depth_;
    BackspaceBytes backspace_;  // which byte is Backspace, which Ctrl-Backspace
    Glyphs glyphs_;
    ChangeWriter writer_;
    // A new size is measured when the terminal says so, not at every picture.
    SizeSignalWatch size_signal_;
    Size size_;
    std::optional<ScreenImage> latest_;  // the last picture given
    std::optional<ScreenImage> shown_;   // what the terminal shows; empty: nothing known
    std::string clear_on_leaving_;       // where there is no alternate screen: the terminal's clear
    bool corner_scrolls_ = false;        // am without xenl: the last cell scrolls the screen
    Position curses_cursor_;             // where curses left the cursor, and so believes it is
    bool hung_up_ = false;
    bool restored_ = false;
};

CursesTerminal::CursesTerminal(SCREEN* screen, FILE* input, FILE* output, int tty_fd, bool utf8, ColourDepth depth,
                               BackspaceBytes backspace)
    : screen_(screen),
      input_(input),
      output_(output),
      tty_fd_(tty_fd),
      depth_(depth),
      backspace_(backspace),
      glyphs_(utf8),
      writer_(screen, depth, glyphs_)
{
    if (!terminfo_string("rmcup")) append_without_padding(clear_on_leaving_, terminfo_string("clear"));
    corner_scrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    adopt_size(measure());
}

void CursesTerminal::present(const ScreenImage& image)
{
    if (restored_ || hung_up_) return;
    const bool resumed = size_signal_.resumed();
    size_signal_.clear();  // the size is measured now
    latest_ = image;
    if (const Size now = measure(); now != size_ || resumed)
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
    // A key typed while the terminal is too small would act unseen.
    if (size_signal_.signalled()) take_signalled_size();
    std::vector<CursesKey> keys;
    for (;;) {
        wint_t code = 0;
        for (int kind = wget_wch(stdscr, &code); kind != ERR; kind = wget_wch(stdscr, &code))
            keys.push_back({static_cast<int>(code), kind == KEY_CODE_YES});
        // The rest of a sequence that curses did not know comes within the
        // escape delay, as the rest of one it knows would.
        pollfd more{fileno(input_), POLLIN, 0};
        if (!ends_inside_a_sequence(keys) || ::poll(&more, 1, escape_delay_ms) != 1) break;
    }
    decode_keys(keys, input, backspace_);
    if (too_small() && !input.keys.empty()) {
        input.keys.clear();
        input.keys_refused = true;
    }
    return input;
}

bool CursesTerminal::screen_hidden()
{
    if (restored_ || hung_up_) return false;
    if (size_signal_.signalled()) take_signalled_size();
    return too_small();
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
    size_signal_.stop();
    endwin();
    delscreen(screen_);
    if (!clear_on_leaving_.empty() && !hung_up_) {
        std::fputs(clear_on_leaving_.c_str(), output_);
        std::fflush(output_);
    }
    std::fclose(output_);
    std::fclose(input_);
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
    const bool resumed = size_signal_.resumed();
    size_signal_.clear();
    if (const Size now = measure(); now != size_ || resumed) adopt_size(now);
}

void CursesTerminal::adopt_size(Size size)
{
    if (is_term_resized(size.rows, size.columns)) resize_term(size.rows, size.columns);
    size_ = size;
    writer_.set_width(size.columns);
    // The terminal may have rewrapped or scrolled what it showed, or shown
    // the shell while the program was stopped: repaint all.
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
    if (ends_in_scrolling_corner(runs)) {
        repaint(image);
        return;
    }
    send_bytes(writer_.changes(image, runs));
    curs_set(image.cursor_visible ? 1 : 0);
    shown_ = image;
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

// What the terminal shows is not what curses drew last (the change writer
// draws past it), so curses clears the screen and draws all it holds.
void CursesTerminal::refresh_everything()
{
    hand_cursor_to_curses();
    clearok(curscr, TRUE);
    wrefresh(stdscr);
    curses_cursor_ = {getcury(stdscr), getcurx(stdscr)};
    writer_.cursor_is_at(curses_cursor_);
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

// Before curses draws or ends: its moves start from where it believes the
// cursor is.
void CursesTerminal::hand_cursor_to_curses()
{
    if (writer_.cursor() == curses_cursor_) return;
    send_bytes(writer_.move_to(curses_cursor_));
}

void CursesTerminal::send_bytes(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), output_);
    std::fflush(output_);
}

void CursesTerminal::draw_cell(int row, int column, std::uint16_t word, bool monochrome)
{
    const auto [code, pair, attributes] = cell_look(word, monochrome, depth_);
    if (const wchar_t glyph = glyphs_.unicode(code)) {
        const std::array<wchar_t, 2> text = {glyph, L'\0'};
        cchar_t cell{};
        setcchar(&cell, text.data(), attributes, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &cell);
    } else {
        mvwaddch(stdscr, row, column, glyphs_.plain(code) | attributes | COLOR_PAIR(pair));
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
        host::forget(output_fd);
        return failure(why);
    }
    set_term(screen);
    host::remember_terminal(output_fd, saved, current_terminal_reset_sequence().c_str());
    const ColourDepth depth = take_over();
    // The erase character the terminal set, before curses's raw mode: which
    // byte its Backspace sends.
    const BackspaceBytes backspace = backspace_bytes(saved.c_cc[VERASE], terminfo_string("kbs"));
    return {std::make_unique<CursesTerminal>(screen, input, output, output_fd, utf8, depth, backspace), {}};
}

}  // namespace pc
