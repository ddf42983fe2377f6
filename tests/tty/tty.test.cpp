// termios done once: lines into settings and back, and apply's read-back on
// a real pseudo-terminal, which keeps the speed and the stop bits but not a
// word length or a parity other than 8N: a device that does not take a line.
#include "tty/tty.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

namespace tty {
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << line.baud << " " << line.data_bits << line.parity << line.stop_bits;
}
}  // namespace tty

namespace {

const tty::Line lines[] = {
    {4800, 8, 'N', 2}, {1200, 8, 'N', 1}, {9600, 7, 'E', 1}, {300, 8, 'O', 1},
    {19200, 8, 'M', 1}, {115200, 8, 'S', 2}, {50, 5, 'N', 1}, {460800, 6, 'N', 1},
};

TEST(Tty, ALineBecomesSettingsAndReadsBackTheSame)
{
    for (const tty::Line& line : lines) {
        SCOPED_TRACE(testing::Message() << line);
        termios settings{};
        tty::make_raw(settings);
        EXPECT_TRUE(tty::set_line(settings, line));
        EXPECT_EQ(tty::line_of(settings), line);
        EXPECT_EQ(::cfgetispeed(&settings), ::cfgetospeed(&settings));
    }
}

TEST(Tty, ASpeedTheHostHasNotKeepsTheOneThereWas)
{
    termios settings{};
    tty::set_line(settings, {4800, 8, 'N', 2});
    EXPECT_FALSE(tty::set_line(settings, {16457, 7, 'E', 1}));
    EXPECT_EQ(tty::line_of(settings), (tty::Line{4800, 7, 'E', 1}));
}

class TtyOnAPty : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    void TearDown() override
    {
        ::close(slave);
        ::close(master);
    }
    int master = -1, slave = -1;
};

TEST_F(TtyOnAPty, ALineTheDeviceKeepsIsTakenAndOneItChangesIsNot)
{
    termios found{};
    ASSERT_EQ(tty::get(slave, found), 0);
    struct Case {
        tty::Line line;
        bool taken;
    };
    for (const Case& c : {Case{{4800, 8, 'N', 2}, true}, Case{{1200, 8, 'N', 1}, true}, Case{{9600, 7, 'E', 2}, false}}) {
        SCOPED_TRACE(testing::Message() << c.line);
        termios wanted = found;
        tty::make_raw(wanted);
        tty::set_line(wanted, c.line);
        const tty::Applied applied = tty::apply(slave, wanted);
        EXPECT_EQ(applied.error, 0);
        EXPECT_EQ(applied.asked, c.line);
        EXPECT_EQ(applied.took(), c.taken) << "taken " << applied.taken;
        if (!c.taken) {
            EXPECT_EQ(applied.taken, (tty::Line{9600, 8, 'N', 2})) << "what a pty keeps of 7E2";
        }
    }
    ASSERT_EQ(tty::restore(slave, found), 0);
    termios after{};
    tty::get(slave, after);
    EXPECT_EQ(tty::line_of(after), tty::line_of(found));
    EXPECT_EQ(after.c_lflag, found.c_lflag);
}

TEST(Tty, FailuresComeBackAsTheirErrno)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    termios settings{};
    EXPECT_EQ(tty::get(pipe_ends[0], settings), ENOTTY);
    EXPECT_EQ(tty::restore(pipe_ends[0], settings), ENOTTY);
    const tty::Applied applied = tty::apply(pipe_ends[0], settings);
    EXPECT_EQ(applied.error, ENOTTY);
    EXPECT_FALSE(applied.took());
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

}  // namespace
