// The curses terminal, the real thing in a pseudo-terminal.
//
// The tests run the terminal in a child process whose tty is the slave
// side; the test reads what the terminal sent on the master side.  The
// child writes a marker on its tty after each step, so the bytes of each
// step are what lies between two markers.  The child reports what it found
// wrong through a pipe; the poll timeout is only a safety net.
#include "pc/terminal/terminal_curses.h"

#include "pc/host/host_restore.h"
#include "tests/support/tty_settings.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <curses.h>

namespace {

// Opens pc::open_curses_terminal on pseudo-terminals and checks the bytes it sends, the keys it
// reads and the tty settings it leaves. run_in_pty forks: the child runs a test's body on the
// slave, while the parent collects the screen bytes and the child's findings, and can answer a
// marker with keys or a hang-up. section then cuts out the bytes between two markers. The gtest
// checks on a run are made in the parent, so a body returns its findings as text, and an empty
// report is the expected one. This first test needs no child, since a pipe is refused.
TEST(CursesTerminalOpen, RefusesDescriptorsThatAreNoTerminal)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pc::CursesTerminalOpening opening = pc::open_curses_terminal(fds[0], fds[1]);
    EXPECT_EQ(opening.terminal, nullptr);
    EXPECT_NE(opening.error.find("is not a terminal"), std::string::npos) << opening.error;
    ::close(fds[0]);
    ::close(fds[1]);
}

// ---------------------------------------------------------------- pseudo-terminal runs

constexpr int safety_timeout_ms = 20'000;

// The size goes into the pseudo-terminal itself, while term and locale become the child's
// environment. Without an answer_marker nothing is typed and the master stays open until the child
// is done.
struct ChildSetup {
    const char* term;  // null: TERM unset
    const char* locale;
    unsigned short columns = 80;
    unsigned short rows = 25;
    // When the child shows this marker, the test types keys or hangs up.
    const char* answer_marker = nullptr;
    std::string keys_to_type{};  // empty: close the master (the terminal goes away)
};

struct PtyRun {
    std::string screen;  // every byte the terminal sent
    std::string report;  // the child's findings; empty when all was well
    // False when nothing arrived for safety_timeout_ms and the child was killed. The tests assert
    // it first, because both texts may then be cut short.
    bool in_time = true;
};

// Goes on after a partial write and repeats one that a signal interrupted. Any other error ends it
// without telling the caller.
void write_all(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The marker bypasses curses and goes straight to the tty. It closes a step only if present and
// restore have written out their bytes before they return, which the tests count on. No emulator
// reads the master, so the marker spoils no picture.
void mark(int tty, const std::string& marker) { write_all(tty, marker); }

// Runs body(tty) in a child on a new pseudo-terminal; body returns its findings.
PtyRun run_in_pty(const ChildSetup& setup, const std::function<std::string(int tty)>& body)
{
    PtyRun run;
    int master = -1, slave = -1;
    winsize size{};
    size.ws_col = setup.columns;
    size.ws_row = setup.rows;
    int report_pipe[2];
    // A failed set-up is told through the report, which the tests compare with the empty string;
    // in_time stays true.
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0 || ::pipe(report_pipe) != 0) {
        run.report = "cannot make a pseudo-terminal";
        return run;
    }
    const pid_t child = ::fork();
    // The child gives up its copy of the master, so that the parent's close is the last one and
    // reaches the slave as a hang-up.
    if (child == 0) {
        ::close(master);
        ::close(report_pipe[0]);
        ::signal(SIGHUP, SIG_IGN);
        // The environment is changed after the fork, so the test process keeps its own. LINES and
        // COLUMNS are removed because curses would take them over the window size given to
        // openpty.
        if (setup.term)
            ::setenv("TERM", setup.term, 1);
        else
            ::unsetenv("TERM");
        ::setenv("LC_ALL", setup.locale, 1);
        ::unsetenv("LINES");
        ::unsetenv("COLUMNS");
        std::string findings;
        // An exception must not leave this block: it would unwind into the forked copy of the test
        // runner. It becomes a finding instead.
        try {
            findings = body(slave);
        } catch (const std::exception& e) {
            findings = std::string("exception: ") + e.what();
        }
        // The findings are written before _exit, which skips the exit handlers and the stdio
        // buffers copied from the parent; a normal exit could print buffered test output twice.
        write_all(report_pipe[1], findings);
        ::_exit(0);
    }
    ::close(slave);
    ::close(report_pipe[1]);

    // The parent has closed its own slave and its write end of the pipe. Otherwise neither
    // descriptor would show the child's end, and the loop would run into the timeout.
    bool report_open = true;
    bool answered = false;
    // Both streams are drained together. If the parent waited for the report first, a child with
    // much to draw could block on a full pseudo-terminal and never get to report.
    while (report_open || master >= 0) {
        // Built anew on each pass, because either descriptor may have been closed in the last one.
        std::vector<pollfd> fds;
        if (master >= 0) fds.push_back({master, POLLIN, 0});
        if (report_open) fds.push_back({report_pipe[0], POLLIN, 0});
        // The limit counts from the last event, not from the fork. A poll that fails is treated
        // like a timeout. The child is killed so that the waitpid below cannot block.
        if (::poll(fds.data(), fds.size(), safety_timeout_ms) <= 0) {
            run.in_time = false;
            ::kill(child, SIGKILL);
            break;
        }
        for (const pollfd& fd : fds) {
            // Any event counts, not just POLLIN: a hang-up is also answered with a read, whose 0
            // or -1 then closes the descriptor.
            if (!fd.revents) continue;
            char buffer[4096];
            const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
            if (fd.fd == master) {
                if (n > 0) run.screen.append(buffer, static_cast<std::size_t>(n));
                // The whole screen text is searched, not just this buffer, as a marker may be
                // split between two reads. The answered flag keeps the keys from being typed again
                // at later output.
                const bool answer_now = !answered && setup.answer_marker &&
                                        run.screen.find(setup.answer_marker) != std::string::npos;
                if (answer_now) {
                    answered = true;
                    write_all(master, setup.keys_to_type);
                }
                // The master is closed when a read brings nothing more, or at the marker if there
                // are no keys to type, which is how a test hangs up. The loop then goes on for the
                // report alone.
                if (n <= 0 || (answer_now && setup.keys_to_type.empty())) {
                    ::close(master);
                    // -1 both keeps the master out of the next poll and lets the loop end.
                    master = -1;
                }
            } else if (n > 0) {
                run.report.append(buffer, static_cast<std::size_t>(n));
            } else {
                // End of file: the child has exited, and with it went the last write end.
                report_open = false;
            }
        }
    }
    // Still open only if the timeout broke the loop.
    if (master >= 0) ::close(master);
    ::close(report_pipe[0]);
    // Reaps the child, so that no zombie is left behind. The findings, not this status, decide the
    // test.
    int status = 0;
    ::waitpid(child, &status, 0);
    return run;
}

// The bytes between two markers ("" for the start).
std::string section(const std::string& screen, const std::string& from, const std::string& to)
{
    const std::size_t start = from.empty() ? 0 : screen.find(from);
    const std::size_t end = screen.find(to);
    // The text returned here is not empty, so a test that expects no bytes between two markers
    // fails when a marker is absent instead of passing by accident.
    if (start == std::string::npos || end == std::string::npos || end < start) return "<markers missing>";
    return screen.substr(start + from.size(), end - start - from.size());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The attribute is the high byte and the character the low one: 1Fh with 'A' makes 1F41h. Column
// 40 of row 12 is word 12 * 80 + 40 = 1000. The position is not checked, so callers must keep it
// on the screen.
void put(pc::ScreenImage& image, int column, int row, std::uint8_t attribute, std::uint8_t character)
{
    image.words[static_cast<std::size_t>(row * pc::screen_columns + column)] =
        static_cast<std::uint16_t>(attribute << 8 | character);
}

// A double-line frame in bright white on blue around the screen, a heart,
// and "KOVA" in yellow on red.
pc::ScreenImage framed_screen()
{
    pc::ScreenImage image;
    image.words.fill(0x1F20);
    const int right = pc::screen_columns - 1, bottom = pc::screen_rows - 1;
    // The edges run from 1 to one before the last cell, leaving the corners to their own glyphs
    // below.
    for (int column = 1; column < right; ++column) {
        put(image, column, 0, 0x1F, 0xCD);
        put(image, column, bottom, 0x1F, 0xCD);
    }
    for (int row = 1; row < bottom; ++row) {
        put(image, 0, row, 0x1F, 0xBA);
        put(image, right, row, 0x1F, 0xBA);
    }
    put(image, 0, 0, 0x1F, 0xC9);
    put(image, right, 0, 0x1F, 0xBB);
    put(image, 0, bottom, 0x1F, 0xC8);
    put(image, right, bottom, 0x1F, 0xBC);
    // 1Ch is bright red on the blue of the rest, 4Eh below is yellow on red; the sequences in
    // draw_cases look for those colours.
    put(image, 3, 2, 0x1C, 0x03);
    for (int i = 0; i < 4; ++i) put(image, 10 + i, 2, 0x4E, static_cast<std::uint8_t>("KOVA"[i]));
    // Counted from 0. Later tests expect the cursor to be put back here, as \033[6;11H, which
    // counts from 1.
    image.cursor_column = 10;
    image.cursor_row = 5;
    return image;
}

// The bytes the terminal sends to show CHANGE made to the framed screen it
// already shows; run.screen holds those bytes alone.
PtyRun sent_for_change(const char* locale, const std::function<void(pc::ScreenImage&)>& change)
{
    PtyRun run = run_in_pty({"xterm-256color", locale}, [&change](int tty) {
        pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
        // A refused opening has no terminal to call, so its error is returned as the finding and
        // fails the report check in the parent.
        if (!opening.terminal) return "not opened: " + opening.error;
        pc::ScreenImage image = framed_screen();
        opening.terminal->present(image);
        mark(tty, "@@first@@");
        // The change is made to the picture already shown, so the second present has just the
        // difference to send.
        change(image);
        opening.terminal->present(image);
        mark(tty, "@@changed@@");
        opening.terminal->restore();
        return std::string();
    });
    // Cuts away the opening, the first picture and the restore. The report and in_time stay as
    // they were, for the caller to check.
    run.screen = section(run.screen, "@@first@@", "@@changed@@");
    return run;
}

struct DrawCase {
    ChildSetup setup;
    std::vector<std::string> first_picture_has;
    bool plain_ascii;  // no byte above 7Fh may be sent
};

// The first row expects bright colours as 97 and 93. The linux row expects white as 37, where
// brightness has to come from bold. In the C locale the frame must come from the line-drawing set:
// \033(0 switches to it, and "lq" is the upper left corner with the first piece of the edge.
const DrawCase draw_cases[] = {
    {{"xterm-256color", "C.UTF-8"},
     {"╔", "═", "╗", "║", "╚", "╝", "♥", "\033[44m", "\033[97m", "\033[41m", "\033[93m", "KOVA"},
     false},
    {{"linux", "C.UTF-8"}, {"╔", "═", "║", "\033[44m", "\033[37m", "\033[41m"}, false},
    {{"xterm-256color", "C"}, {"\033(0", "lq", "KOVA"}, true},
};

TEST(CursesTerminalPty, DrawsTheFrameThenOnlyWhatChangedAndRestoresTheTty)
{
    for (const DrawCase& c : draw_cases) {
        SCOPED_TRACE(testing::Message() << "TERM=" << c.setup.term << " LC_ALL=" << c.setup.locale);
        const PtyRun run = run_in_pty(c.setup, [](int tty) {
            std::string findings;
            // Settings before opening, while open and after restoring; the first and last must
            // match.
            termios before{}, during{}, after{};
            ::tcgetattr(tty, &before);
            pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
            if (!opening.terminal) return "not opened: " + opening.error;
            pc::Terminal& terminal = *opening.terminal;
            ::tcgetattr(tty, &during);
            // A line-buffered, echoing tty would hold keys back until Enter and print them into
            // the picture, and with ISIG on, Ctrl-C would raise a signal instead of arriving as a
            // key.
            if (during.c_lflag & (ICANON | ECHO | ISIG)) findings += "the tty is not raw while open; ";

            pc::ScreenImage image = framed_screen();
            terminal.present(image);
            mark(tty, "@@first@@");
            // The same picture again must send nothing, which is checked on the section between
            // first and same.
            terminal.present(image);
            mark(tty, "@@same@@");
            put(image, 40, 12, 0x1F, 'A');
            terminal.present(image);
            mark(tty, "@@one@@");
            terminal.restore();
            mark(tty, "@@restored@@");
            // A second restore must send nothing either, so that an explicit call and a later
            // clean-up can both happen.
            terminal.restore();
            mark(tty, "@@again@@");
            ::tcgetattr(tty, &after);
            return findings + test::tty_settings_differ(before, after);
        });
        ASSERT_TRUE(run.in_time);
        EXPECT_EQ(run.report, "");

        // This section starts at the very first byte, so it holds what the opening sent as well as
        // the picture.
        const std::string first = section(run.screen, "", "@@first@@");
        for (const std::string& part : c.first_picture_has) EXPECT_TRUE(contains(first, part)) << part;
        if (c.plain_ascii) {
            // The top bit is tested because char may be signed, and a byte above 7Fh would then
            // compare as negative.
            EXPECT_TRUE(std::none_of(first.begin(), first.end(), [](char b) { return (b & 0x80) != 0; }));
        }
        EXPECT_EQ(section(run.screen, "@@first@@", "@@same@@"), "");
        const std::string one = section(run.screen, "@@same@@", "@@one@@");
        EXPECT_TRUE(contains(one, "A")) << one;
        // A bound relative to the full picture: if that took 4000 bytes, the one cell must take
        // fewer than 200.
        EXPECT_LT(one.size() * 20, first.size()) << "one cell took " << one.size() << " bytes, the picture "
                                                 << first.size();
        EXPECT_NE(section(run.screen, "@@one@@", "@@restored@@"), "");
        EXPECT_EQ(section(run.screen, "@@restored@@", "@@again@@"), "");
    }
}

TEST(CursesTerminalPty, AChangedCellCostsAMoveItsGlyphAndTheMoveBackAndAStyleOnlyWhenItDiffers)
{
    const PtyRun run = run_in_pty({"xterm-256color", "C.UTF-8"}, [](int tty) {
        pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
        if (!opening.terminal) return "not opened: " + opening.error;
        pc::ScreenImage image = framed_screen();
        opening.terminal->present(image);
        // Drawn before the marker so that 1Fh is the last style sent. The B that follows in the
        // same cell and style can then do without any colour sequence.
        put(image, 40, 12, 0x1F, 'A');
        opening.terminal->present(image);
        mark(tty, "@@first@@");
        put(image, 40, 12, 0x1F, 'B');
        opening.terminal->present(image);
        mark(tty, "@@same style@@");
        put(image, 40, 12, 0x4E, 'C');
        put(image, 41, 12, 0x4E, 'D');
        opening.terminal->present(image);
        mark(tty, "@@other style@@");
        opening.terminal->restore();
        return std::string();
    });
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.report, "");
    // Row 13, column 41 (1-based), and back to the cursor at row 6, column 11.
    EXPECT_EQ(section(run.screen, "@@first@@", "@@same style@@"), "\033[13;41HB\033[6;11H");
    // The two cells are neighbours in one style, so one move and one pair of colours serve both:
    // 93 is the bright yellow text, 41 the red background of 4Eh.
    EXPECT_EQ(section(run.screen, "@@same style@@", "@@other style@@"), "\033[13;41H\033[93m\033[41mCD\033[6;11H");
}

TEST(CursesTerminalPty, ALongStretchOfBlanksIsErasedAndAShortGapDrawnOver)
{
    const PtyRun run = sent_for_change("C.UTF-8", [](pc::ScreenImage& image) {
        for (int column = 10; column <= 40; ++column) put(image, column, 12, 0x4E, ' ');
        put(image, 50, 12, 0x1F, 'X');
        put(image, 52, 12, 0x1F, 'Z');  // between them an unchanged blank in the same style
        put(image, 70, 12, 0x1F, 'Q');
    });
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.report, "");
    // 31 blanks: one written in its colours, 30 erased; "X Z" in one go; a
    // move to the Q, where drawing the 17 blanks before it would cost more.
    const std::string& changed = run.screen;
    // \033[30X erases 30 cells in the current background without moving the cursor, so a move to
    // column 51 has to follow.
    EXPECT_TRUE(contains(changed, "\033[13;11H\033[93m\033[41m \033[30X\033[13;51H")) << changed;
    // Checked apart from the line above because the change from 4Eh back to 1Fh puts colour
    // sequences between the move and the X. The move to the Q takes 8 bytes, fewer than the 17
    // blanks.
    EXPECT_TRUE(contains(changed, "X Z\033[13;71HQ")) << changed;
}

TEST(CursesTerminalPty, WithoutUnicodeASymbolTheTerminalLacksIsSentAsTheAsciiCursesDraws)
{
    const PtyRun run = sent_for_change("C", [](pc::ScreenImage& image) {
        put(image, 40, 12, 0x1F, 0x10);  // a right arrow: xterm has none in its line-drawing set
        put(image, 41, 12, 0x1F, 0xC9);  // a corner: it has
    });
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.report, "");
    // The arrow as '>' in the normal set, then the corner as 'l' in the line-drawing set.
    const std::string& changed = run.screen;
    const std::size_t arrow = changed.find('>'), line_drawing = changed.find("\033(0");
    ASSERT_NE(arrow, std::string::npos) << changed;
    ASSERT_NE(line_drawing, std::string::npos) << changed;
    EXPECT_LT(arrow, line_drawing) << changed;
    // The search starts at the switch of character set, since an 'l' can also end an ordinary
    // control sequence, such as the one that hides the cursor.
    EXPECT_NE(changed.find('l', line_drawing), std::string::npos) << changed;
}

TEST(CursesTerminalPty, CellsOfEveryByteValueAndAnEscapeSequenceAreDrawnAsGlyphsOnly)
{
    const PtyRun run = sent_for_change("C.UTF-8", [](pc::ScreenImage& image) {
        // Spreads the 256 values over four rows of 64: value 200 lands in column 2 + 8 = 10 of row
        // 8 + 3 = 11.
        for (int v = 0; v < 256; ++v) put(image, 2 + v % 64, 8 + v / 64, 0x02, static_cast<std::uint8_t>(v));
        // The last "c" is a literal of its own, because a hex escape takes every hex digit that
        // follows and \x1bc would be read as one number.
        const std::string peer = "\x1b]0;owned\x07\x1b[2J\x1b" "c";
        for (std::size_t i = 0; i < peer.size(); ++i)
            put(image, 2 + static_cast<int>(i), 13, 0x02, static_cast<std::uint8_t>(peer[i]));
    });
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.report, "");
    const std::string& cells = run.screen;
    // The text lies in neighbouring cells of one style, so its glyphs are expected in one unbroken
    // stretch.
    EXPECT_TRUE(contains(cells, "\u2190]0;owned\u2022\u2190[2J\u2190c")) << "ESC as its arrow, BEL as its bullet";
    // Control bytes are only those of the terminal's own sequences.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Made unsigned because the bytes of a UTF-8 glyph could otherwise be negative and count
        // as below 20h.
        const auto b = static_cast<unsigned char>(cells[i]);
        if (b >= 0x20 && b != 0x7F) continue;
        ASSERT_TRUE(b == 0x1B || b == '\r' || b == '\n' || b == '\b') << "byte " << int(b) << " at " << i;
        if (b == 0x1B) {
            // Sequences drawn by the terminal start with ESC [ or ESC (. An ESC ] or ESC c from
            // the cells, sent raw, would fail here.
            ASSERT_TRUE(i + 1 < cells.size() && (cells[i + 1] == '[' || cells[i + 1] == '(')) << "at " << i;
        }
    }
}

TEST(CursesTerminalPty, ASmallTerminalShowsAMessageUntilItGrows)
{
    // 60 columns by 20 rows, less than the 80 by 25 the picture needs.
    const PtyRun run = run_in_pty({"xterm-256color", "C.UTF-8", 60, 20}, [](int tty) {
        pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
        if (!opening.terminal) return "not opened: " + opening.error;
        mark(tty, "@@opened@@");
        opening.terminal->present(framed_screen());
        mark(tty, "@@presented@@");
        std::string findings;
        if (!opening.terminal->screen_hidden()) findings += "the screen not hidden while too small; ";
        // The slave is not made the child's controlling terminal, so the size change alone brings
        // no signal and the test raises it itself.
        winsize grown{};
        grown.ws_col = 100;
        grown.ws_row = 30;
        ::ioctl(tty, TIOCSWINSZ, &grown);
        ::raise(SIGWINCH);  // as the kernel does for the terminal a program runs in
        // Asked before the next present: the new size must be noticed without a picture being
        // drawn.
        if (opening.terminal->screen_hidden()) findings += "the screen hidden once the terminal grew; ";
        opening.terminal->present(framed_screen());
        mark(tty, "@@grown@@");
        return findings;
    });
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.report, "");
    const std::string opened = section(run.screen, "", "@@opened@@");
    // The message must name both the size needed and the size found, and must already be there
    // after the opening.
    EXPECT_TRUE(contains(opened, "80x25")) << opened;
    EXPECT_TRUE(contains(opened, "60x20")) << opened;
    // Presenting a picture while the terminal is too small must not draw any of its frame.
    EXPECT_FALSE(contains(section(run.screen, "@@opened@@", "@@presented@@"), "╔"));
    EXPECT_TRUE(contains(section(run.screen, "@@presented@@", "@@grown@@"), "╔"));
}

TEST(CursesTerminalPty, AfterAStopTheWholeScreenIsDrawnAgain)
{
    const PtyRun run = run_in_pty({"xterm-256color", "C.UTF-8", 80, 25}, [](int tty) {
        pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
        if (!opening.terminal) return "not opened: " + opening.error;
        pc::Terminal& terminal = *opening.terminal;
        pc::ScreenImage image = framed_screen();
        terminal.present(image);
        put(image, 40, 12, 0x1F, 'Q');  // drawn past curses, which does not hold it
        terminal.present(image);
        mark(tty, "@@stopped@@");
        std::string findings;
        ::raise(SIGCONT);  // as the shell's fg sends it
        // A resumption is told through size_changed, although the window kept its size.
        if (!terminal.size_changed()) findings += "the resumption not told; ";
        // The picture equals the last one presented, so a plain comparison would send nothing.
        // What another program left on the screen meanwhile makes the full redraw necessary.
        terminal.present(image);
        mark(tty, "@@resumed@@");
        terminal.restore();
        return findings;
    });
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.report, "");
    const std::string resumed = section(run.screen, "@@stopped@@", "@@resumed@@");
    EXPECT_TRUE(contains(resumed, "╔")) << resumed;
    EXPECT_TRUE(contains(resumed, "Q")) << resumed;
}

// Both halves are written as decimal numbers, so that control codes stay readable: F1 is (0,59).
std::string describe(const std::vector<pc::KeyPair>& keys)
{
    std::string text;
    for (const pc::KeyPair& key : keys) text += "(" + std::to_string(key.ascii) + "," + std::to_string(key.scan) + ")";
    return text;
}

TEST(CursesTerminalPty, KeysTypedWhileTheTerminalIsTooSmallAreRefusedButTheBreakComesThrough)
{
    // Small from the start, or made small after a picture, with the keys
    // read before any new picture is presented.
    for (const bool shrunk_after_picture : {false, true}) {
        SCOPED_TRACE(shrunk_after_picture ? "made small after a picture" : "small from the start");
        ChildSetup setup{"xterm-256color", "C.UTF-8", 60, 20};
        // This case has to open at full size, so that a picture is really shown before the window
        // shrinks to 60 by 20.
        if (shrunk_after_picture) {
            setup.columns = 80;
            setup.rows = 25;
        }
        setup.answer_marker = "@@ready@@";
        setup.keys_to_type = "+\033OP\003";  // "+", F1, Ctrl-C
        const PtyRun run = run_in_pty(setup, [shrunk_after_picture](int tty) {
            pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
            if (!opening.terminal) return "not opened: " + opening.error;
            pc::Terminal& terminal = *opening.terminal;
            terminal.present(framed_screen());
            if (shrunk_after_picture) {
                // winsize lists the rows before the columns.
                const winsize small{20, 60, 0, 0};
                ::ioctl(tty, TIOCSWINSZ, &small);
                ::raise(SIGWINCH);  // as the kernel does for the terminal a program runs in
            }
            mark(tty, "@@ready@@");
            pc::TerminalInput all;
            // The keys may come in several reads, so the results are gathered until the Ctrl-C,
            // typed last, has arrived. If poll brings nothing, the loop ends and the lack of a
            // break is reported below.
            while (!all.break_requested) {
                pollfd fd{terminal.input_fd(), POLLIN, 0};
                if (::poll(&fd, 1, safety_timeout_ms) != 1) break;
                const pc::TerminalInput input = terminal.read_input();
                all.keys.insert(all.keys.end(), input.keys.begin(), input.keys.end());
                all.keys_refused = all.keys_refused || input.keys_refused;
                all.break_requested = input.break_requested;
            }
            terminal.restore();
            std::string findings;
            // Not even Ctrl-C may appear as a key here: it must set break_requested and leave the
            // list empty.
            if (!all.keys.empty()) findings += "keys passed on: " + describe(all.keys) + "; ";
            if (!all.keys_refused) findings += "no refusal told; ";
            if (!all.break_requested) findings += "no break; ";
            return findings;
        });
        ASSERT_TRUE(run.in_time);
        EXPECT_EQ(run.report, "");
    }
}

// Pairs a terminal type with whether leaving it must end by wiping the screen.
struct LeavingCase {
    const char* term;
    bool cleared;  // no alternate screen: the last picture is wiped, the cursor at the top
};

const LeavingCase leaving_cases[] = {
    {"xterm-256color", false},
    {"linux", true},
    {"vt100", true},
};

TEST(CursesTerminalPty, ATerminalWithoutAnAlternateScreenIsLeftClear)
{
    for (const LeavingCase& c : leaving_cases) {
        SCOPED_TRACE(testing::Message() << "TERM=" << c.term);
        const PtyRun run = run_in_pty({c.term, "C.UTF-8"}, [](int tty) {
            pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
            if (!opening.terminal) return "not opened: " + opening.error;
            opening.terminal->present(framed_screen());
            mark(tty, "@@shown@@");
            opening.terminal->restore();
            mark(tty, "@@restored@@");
            return std::string();
        });
        ASSERT_TRUE(run.in_time);
        EXPECT_EQ(run.report, "");
        const std::string leaving = section(run.screen, "@@shown@@", "@@restored@@");
        const std::string clear = "\033[H\033[J";
        // The wipe must be the last thing sent, not merely occur somewhere: anything printed after
        // it would be left on the screen. The length is compared first so that the subtraction
        // cannot wrap.
        const bool ends_clear = leaving.size() >= clear.size() && leaving.substr(leaving.size() - clear.size()) == clear;
        EXPECT_EQ(ends_clear, c.cleared) << testing::PrintToString(leaving);
        // $< opens a delay in a terminfo string. It is an instruction to the sender, and would
        // show up as text if the string were written out unprocessed.
        EXPECT_FALSE(contains(leaving, "$<")) << "padding sent as bytes";
    }
}

TEST(CursesTerminalPty, AHungUpTerminalIsReportedAndNotReadAgain)
{
    ChildSetup setup{"xterm-256color", "C.UTF-8"};
    // keys_to_type stays empty, so the parent closes the master as soon as it sees this marker.
    setup.answer_marker = "@@ready@@";
    const PtyRun run = run_in_pty(setup, [](int tty) {
        pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
        if (!opening.terminal) return "not opened: " + opening.error;
        pc::Terminal& terminal = *opening.terminal;
        const int input_fd = terminal.input_fd();
        mark(tty, "@@ready@@");
        pollfd fd{input_fd, POLLIN, 0};
        // poll reports a hang-up in revents even though just POLLIN was asked for, so it wakes up
        // without any input.
        if (::poll(&fd, 1, safety_timeout_ms) != 1) return std::string("the hang-up never showed");
        std::string findings;
        if (!terminal.read_input().hung_up) findings += "first read: no hang-up; ";
        // A hung-up descriptor is ready for ever and would make a caller's poll loop spin; poll
        // skips a descriptor of -1.
        if (terminal.input_fd() != -1) findings += "still offers its descriptor; ";
        if (!terminal.read_input().hung_up) findings += "second read: no hang-up; ";
        // Drawing and restoring on the dead line must still return, or the findings would never
        // reach the parent.
        terminal.present(framed_screen());
        terminal.restore();
        return findings;
    });
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.report, "");
}

// What the terminal brought, read after read, until `count` keys have come
// (or nothing more does).
pc::TerminalInput read_keys(pc::Terminal& terminal, std::size_t count)
{
    pc::TerminalInput all;
    // Counts keys alone. A refused sequence adds none, so its flag is seen only if it comes in no
    // later than the last key awaited.
    while (all.keys.size() < count) {
        pollfd fd{terminal.input_fd(), POLLIN, 0};
        if (::poll(&fd, 1, safety_timeout_ms) != 1) break;
        const pc::TerminalInput input = terminal.read_input();
        all.keys.insert(all.keys.end(), input.keys.begin(), input.keys.end());
        // The flags are joined over the reads, so a later read without a break does not clear an
        // earlier one.
        all.break_requested = all.break_requested || input.break_requested;
        all.keys_refused = all.keys_refused || input.keys_refused;
    }
    return all;
}

struct TypingCase {
    const char* term;
    const char* typed;
    std::vector<pc::KeyPair> expected;
    bool break_requested, refused;
    cc_t erase = 0x7F;  // the tty's erase character, as the terminal set it
};

const TypingCase typing_cases[] = {
    // F1 and Up as xterm sends them in keypad mode, End and Home as tmux
    // sends them, a letter, e acute in UTF-8, Enter, Ctrl-C and a lone Esc
    // last.
    {"xterm-256color", "\033OP\033OA\033[4~\033[1~a\xC3\xA9\r\003\033",
     {{0, 0x3B}, {0, 0x48}, {0, 0x4F}, {0, 0x47}, {'a', 0}, {0x82, 0}, {13, 0x1C}, {3, 0x2E}, {27, 0x01}}, true, false},
    // TERM=vt100 inside tmux: F10 as xterm sends it, which vt100's entry
    // does not know, and Ctrl-Up, which nothing knows.
    {"vt100", "\033[21~\033[1;5Aq\033", {{0, 0x44}, {'q', 0}, {27, 0x01}}, false, true},
    // Backspace, then Ctrl-Backspace, which is Ctrl-H too: as xterm sends
    // them (the erase character DEL, which xterm's entry calls kbs), as a
    // terminal set to send BS for Backspace sends them, and with the entry
    // wrong about the terminal (kbs BS on a terminal that erases with DEL).
    {"xterm-256color", "\x7f\x08", {{8, 0x0E}, {0x7F, 0x0E}}, false, false},
    {"vt100", "\x08\x7f", {{8, 0x0E}, {0x7F, 0x0E}}, false, false, 0x08},
    {"vt100", "\x7f\x08", {{8, 0x0E}, {0x7F, 0x0E}}, false, false},
};

TEST(CursesTerminalPty, TypedKeysArriveAsPcPairsWhateverTermKnowsAndTheLocaleServesOnlyCharacters)
{
    for (const TypingCase& c : typing_cases) {
        SCOPED_TRACE(testing::Message() << "TERM=" << c.term << ", typed " << testing::PrintToString(std::string(c.typed)));
        ChildSetup setup{c.term, "C.UTF-8"};
        setup.answer_marker = "@@ready@@";
        setup.keys_to_type = c.typed;
        const PtyRun run = run_in_pty(setup, [&c](int tty) {
            termios settings{};
            ::tcgetattr(tty, &settings);
            // Set before the opening, so that the terminal finds the erase character already in
            // place, as it would on a user's tty.
            settings.c_cc[VERASE] = c.erase;
            ::tcsetattr(tty, TCSANOW, &settings);
            pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
            if (!opening.terminal) return "not opened: " + opening.error;
            pc::Terminal& terminal = *opening.terminal;
            mark(tty, "@@ready@@");
            // Returns once the expected number of keys is there. In the vt100 row the refused
            // Ctrl-Up lies between F10 and q, so its refusal is known by then.
            const pc::TerminalInput typed = read_keys(terminal, c.expected.size());
            terminal.restore();
            std::string findings;
            // The locale is taken for characters, never for the form of numbers.
            if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0) findings += "LC_NUMERIC changed; ";
            // LC_ALL names C.UTF-8 for both categories. Taking the whole locale would fail the
            // check above, taking none of it would fail this one.
            if (std::strcmp(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8") != 0) findings += "LC_CTYPE not taken; ";
            if (typed.keys != c.expected) findings += "keys " + describe(typed.keys) + "; ";
            if (typed.break_requested != c.break_requested) findings += "the break was wrong; ";
            if (typed.keys_refused != c.refused) findings += "the refusal was wrong; ";
            return findings;
        });
        ASSERT_TRUE(run.in_time);
        EXPECT_EQ(run.report, "");
    }
}

// A null term runs the child without TERM. error_has is a part of the message, not the whole.
struct RefusalCase {
    const char* term;
    const char* error_has;
};

// What the crash restorer sends to undo what curses set up, per terminal
// type: the terminal's own strings (from its terminfo entry), nothing else.
struct CrashResetCase {
    // The first list is looked for in what was sent up to the first picture, the other two in what
    // the crash restorer alone sent.
    const char* term;
    std::vector<std::string> opening_sends;  // modes curses entered
    std::vector<std::string> crash_sends;
    std::vector<std::string> crash_never_sends;
};

// xterm-256color gets its old screen back by leaving the alternate one, so it must not be wiped.
// The linux and vt100 rows have none to leave, and must be wiped and not sent \033[?1049l.
const CrashResetCase crash_reset_cases[] = {
    {"xterm-256color",
     {"\033[?1h\033=", "\033[?1049h"},
     {"\033[?1l\033>", "\033[?1049l", "\033[?25h", "\033(B\033[m", "\033[39;49m"},
     {"\033[H\033[2J"}},
    {"linux", {}, {"\033[?25h\033[?0c", "\033[m\017", "\033[H\033[J"}, {"\033[?1049l", "\033[?1l"}},
    {"vt100", {"\033[?1h\033="}, {"\033[?1l\033>", "\033[m\017", "\033[H\033[J"}, {"$<", "\033[?1049l"}},
};

TEST(CursesTerminalPty, ACrashLeavesKeypadTransmitTheAlternateScreenAndTheHiddenCursor)
{
    for (const CrashResetCase& c : crash_reset_cases) {
        SCOPED_TRACE(testing::Message() << "TERM=" << c.term);
        const PtyRun run = run_in_pty({c.term, "C.UTF-8"}, [](int tty) {
            termios before{}, after{};
            ::tcgetattr(tty, &before);
            pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
            if (!opening.terminal) return "not opened: " + opening.error;
            pc::ScreenImage image = framed_screen();
            // Hides the cursor, so that the restorer has something to undo when it sends the
            // sequence that shows it.
            image.cursor_visible = false;
            opening.terminal->present(image);
            mark(tty, "@@opened@@");
            // Called while the terminal is still open. The settings are read back before the
            // ordinary restore below, so what is compared is the work of the restorer alone.
            pc::host::restore_all_after_crash();  // what the fatal-signal handler does
            mark(tty, "@@crashed@@");
            ::tcgetattr(tty, &after);
            opening.terminal->restore();
            return test::tty_settings_differ(before, after);
        });
        ASSERT_TRUE(run.in_time);
        EXPECT_EQ(run.report, "");
        const std::string opened = section(run.screen, "", "@@opened@@");
        for (const std::string& part : c.opening_sends) EXPECT_TRUE(contains(opened, part)) << testing::PrintToString(part);
        const std::string crashed = section(run.screen, "@@opened@@", "@@crashed@@");
        for (const std::string& part : c.crash_sends)
            EXPECT_TRUE(contains(crashed, part)) << testing::PrintToString(part) << " not in " << testing::PrintToString(crashed);
        for (const std::string& part : c.crash_never_sends)
            EXPECT_FALSE(contains(crashed, part)) << testing::PrintToString(part) << " in " << testing::PrintToString(crashed);
    }
}

TEST(CursesTerminalPty, AnUnusableTerminalTypeIsRefusedAndTheTtyLeftAlone)
{
    // Three ways to fail: a type with no entry, one whose entry cannot move the cursor, and no
    // type at all.
    const RefusalCase cases[] = {
        {"kova-no-such-terminal", "\"kova-no-such-terminal\""},
        {"dumb", "cannot move its cursor"},
        {nullptr, "TERM is not set"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        const std::string error_has = c.error_has;
        const PtyRun run = run_in_pty({c.term, "C.UTF-8"}, [&error_has](int tty) {
            termios before{}, after{};
            ::tcgetattr(tty, &before);
            const pc::CursesTerminalOpening opening = pc::open_curses_terminal(tty, tty);
            ::tcgetattr(tty, &after);
            // Compared although nothing was opened: a refusal that came after the tty had been
            // switched to raw mode would show here.
            std::string findings = test::tty_settings_differ(before, after);
            if (opening.terminal) findings += "opened; ";
            if (!contains(opening.error, error_has)) findings += "error was: " + opening.error;
            return findings;
        });
        ASSERT_TRUE(run.in_time);
        EXPECT_EQ(run.report, "");
    }
}

}  // namespace
