// The serial trace: every byte on either port and what became of the
// devices, each with its wall-clock time, under a header for each run,
// appended run after run; a trace that cannot be written is reported.
#include "pc/serial/serial_trace.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "pc/machine.h"
#include "pc/serial/serial_tty.h"

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Local time is UTC while the test runs, so the virtual clock's times read
// the same everywhere.
class LocalTimeIsUtc {
public:
    LocalTimeIsUtc()
    {
        if (const char* tz = std::getenv("TZ")) old_ = tz;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    ~LocalTimeIsUtc()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(SerialTrace, TimesAreLocalWallClockToTheMillisecond)
{
    LocalTimeIsUtc utc;
    EXPECT_EQ(pc::trace_time(pc::VirtualClock::wall_time_at_start_us), "2000-01-01 00:00:00.000");
    EXPECT_EQ(pc::trace_time(1'798'092'723'123'999), "2026-12-24 06:12:03.123");
}

TEST(SerialTrace, EachRunAppendsItsHeaderThenEveryByteAndWhatBecameOfTheDevices)
{
    LocalTimeIsUtc utc;
    const std::string path = (std::filesystem::temp_directory_path() / ("kova-trace-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(path);
    int master = -1, slave = -1;
    char device[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, device, nullptr, nullptr), 0);
    const std::string missing = "/dev/kova-test-no-such-device";

    for (const bool last_run : {false, true}) {
        pc::MachineSetup setup;
        setup.trace_path = path;
        setup.trace_heading = "kova /pst  KOVA_COM1=" + std::string(device) + " KOVA_COM2=" + missing;
        setup.serial[0] = std::make_unique<pc::SerialTty>(device, "COM1", "KOVA_COM1");
        setup.serial[1] = std::make_unique<pc::SerialTty>(missing, "COM2", "KOVA_COM2");
        pc::Machine m(std::move(setup));
        m.delay_ms(1500);
        m.ports.out(0x3F8, 0x41);       // COM1 sends "A": the device is opened first
        m.ports.out(0x2F9, 0x00);       // COM2 is set up: its device is missing
        m.com[1]->line_received(0x0B);  // COM2 receives 0Bh
        if (last_run) {
            ::close(master);  // the device goes away
            m.delay_ms(250);
        }
        EXPECT_EQ(m.device_problems().size(), last_run ? 2u : 1u);
    }
    ::close(slave);

    const std::string run = "# 2000-01-01 00:00:00.000  kova /pst  KOVA_COM1=" + std::string(device) +
                            " KOVA_COM2=" + missing + "\n"
                            "                   time  port  dir  hex  chr\n"
                            "2000-01-01 00:00:01.500  COM1  ---  opened " + device + "\n"
                            "2000-01-01 00:00:01.500  COM1  out   41    A\n"
                            "2000-01-01 00:00:01.500  COM2  ---  cannot open " + missing + ": No such file or directory\n"
                            "2000-01-01 00:00:01.500  COM2  in    0B    .\n";
    EXPECT_EQ(read_file(path), run + run + "2000-01-01 00:00:01.500  COM1  ---  went away: Input/output error\n");
    std::filesystem::remove(path);
}

struct UnwritableCase {
    const char* path;
    const char* says;
};

const UnwritableCase unwritable_cases[] = {
    {"/nonexistent-dir/trace", "nothing was traced"},
    {"/dev/full", "No space left on device"},  // opens, then every write fails
};

TEST(SerialTrace, ATraceThatCannotBeWrittenIsReportedAfterTheRun)
{
    for (const UnwritableCase& c : unwritable_cases) {
        SCOPED_TRACE(c.path);
        pc::MachineSetup setup;
        setup.trace_path = c.path;
        pc::Machine m(std::move(setup));
        m.ports.out(0x3F8, 0x41);
        m.ports.out(0x3F8, 0x42);
        const std::vector<std::string> problems = m.device_problems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("KOVA_TRACE"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.path), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
    }
}

TEST(SerialTrace, ATerminalIsNotWrittenOver)
{
    int master = -1, terminal = -1;
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    pc::MachineSetup setup;
    setup.trace_path = ::ttyname(terminal);
    const std::string path = setup.trace_path;
    {
        pc::Machine m(std::move(setup));
        m.ports.out(0x3F8, 0x41);
        EXPECT_EQ(m.device_problems(),
                  std::vector<std::string>{"KOVA_TRACE: will not write " + path +
                                           ": it is a terminal, where the trace would run over the screen; nothing was traced."});
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char shown[64];
    EXPECT_LE(::read(master, shown, sizeof shown), 0) << "the trace reached the terminal";
    ::close(terminal);
    ::close(master);
}

// A FIFO as the trace: never waited for.  With nothing reading it, it is a
// file that cannot be written; with a reader that does not read, the trace
// stops when the pipe is full instead of holding the program up.
TEST(SerialTrace, AFifoIsNeverWaitedFor)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("kova-trace-fifo-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader that does not read" : "no reader");
        const int reader_fd = reader ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        pc::MachineSetup setup;
        setup.trace_path = path;
        pc::Machine m(std::move(setup));
        for (int i = 0; i < 5000; ++i) m.ports.out(0x3F8, 0x41);  // far more than a pipe holds
        const std::vector<std::string> problems = m.device_problems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], "KOVA_TRACE: cannot write " + path +
                                   (reader ? ": its reader does not keep up; the trace stops there."
                                           : ": it is a FIFO that nothing reads; nothing was traced."));
        if (reader_fd >= 0) ::close(reader_fd);
    }
    std::filesystem::remove(path);
}

}  // namespace
