// The runner's ways out: every signal whose default action ends the process
// ends a running program with the serial device given back (its settings,
// no exclusive mark) and the exit status the default action gives, either
// the orderly way (the exit procedures run) or, for the program's own
// faults, the last-resort way (they cannot).  SIGPIPE is ignored.
//
// Each signal ends a child process that runs a small program on the
// runner, with COM1 on a pseudo-terminal the test holds.
//
// After the run, the runner names a port whose setting could not answer
// what the program set it up for; the trace's header tells the run.  A
// trace that is a FIFO nothing reads holds nothing up.
#include "pc/program.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tests/support/tty_settings.h"

namespace {

enum class Way { orderly, crash, ignored };

struct SignalCase {
    int sig;
    Way way;
};

std::vector<SignalCase> signal_cases()
{
    std::vector<SignalCase> cases = {
        {SIGHUP, Way::orderly},   {SIGINT, Way::orderly},    {SIGQUIT, Way::orderly},  {SIGTERM, Way::orderly},
        {SIGUSR1, Way::orderly},  {SIGUSR2, Way::orderly},   {SIGALRM, Way::orderly},  {SIGVTALRM, Way::orderly},
        {SIGPROF, Way::orderly},  {SIGXCPU, Way::orderly},   {SIGXFSZ, Way::orderly},  {SIGSTKFLT, Way::orderly},
        {SIGIO, Way::orderly},    {SIGPWR, Way::orderly},    {SIGSEGV, Way::crash},    {SIGBUS, Way::crash},
        {SIGFPE, Way::crash},     {SIGILL, Way::crash},      {SIGABRT, Way::crash},    {SIGTRAP, Way::crash},
        {SIGSYS, Way::crash},     {SIGPIPE, Way::ignored},
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) cases.push_back({sig, Way::orderly});
    return cases;
}

// What the child's program sees, for the test: set before the fork.
int signal_to_send = 0;
int device_fd = -1;   // the test's own descriptor of the device
int report_fd = -1;   // the child writes what happened here, a letter a step

void report(char step)
{
    const ssize_t n = ::write(report_fd, &step, 1);
    (void)n;
}

void exit_procedure()
{
    report('x');
}

// Sets COM1 up as the radio port (4800 8N2, DTR and RTS), then the signal
// comes while the program waits.
void program()
{
    pc::Machine& m = pc::Machine::current();
    m.exit_procedures.add(exit_procedure);
    constexpr std::uint16_t base = pc::Machine::com1_base;
    m.ports.out(base + 1, 0);
    m.ports.out(base + 3, 0x80);
    m.ports.out(base + 0, 24);
    m.ports.out(base + 1, 0);
    m.ports.out(base + 3, 0x07);
    m.ports.out(base + 4, 0x0B);
    int exclusive = 0;
    if (::ioctl(device_fd, TIOCGEXCL, &exclusive) == 0 && exclusive) report('e');  // the device is ours
    ::kill(::getpid(), signal_to_send);
    m.delay_ms(200);
    report('w');  // the wait ran to its end
}

[[noreturn]] void run_child(const std::string& device)
{
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::setenv("KOVA_COM1", device.c_str(), 1);
    ::setenv("KOVA_COM2", "none", 1);
    ::setenv("KOVA_SOUND", "off", 1);
    ::unsetenv("KOVA_TRACE");
    ::unsetenv("KOVA_VIDEO");
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDERR_FILENO);
    char name[] = "kova";
    char* argv[] = {name, nullptr};
    ::_exit(pc::run_program(1, argv, program, {.name = "kova", .full_screen = false}));
}

TEST(Runner, EverySignalThatEndsTheProcessGivesTheDeviceBackAndTellsTheStatus)
{
    int master = -1, slave = -1;
    char device[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, device, nullptr, nullptr), 0);
    const termios original = [slave] {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }();

    for (const SignalCase& c : signal_cases()) {
        SCOPED_TRACE(testing::Message() << "signal " << c.sig << " (" << ::strsignal(c.sig) << ")");
        int report_pipe[2];
        ASSERT_EQ(::pipe(report_pipe), 0);
        signal_to_send = c.sig;
        device_fd = slave;
        report_fd = report_pipe[1];
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) run_child(device);
        ::close(report_pipe[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::string steps;
        char step = 0;
        while (::read(report_pipe[0], &step, 1) == 1) steps += step;
        ::close(report_pipe[0]);

        switch (c.way) {
        case Way::orderly:
        case Way::crash:
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << std::hex << status;
            // The orderly way ends the wait at once and runs the exit
            // procedures; a crash leaves them, as the process is not sound.
            EXPECT_EQ(steps, c.way == Way::orderly ? "ex" : "e");
            break;
        case Way::ignored:
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << std::hex << status;
            EXPECT_EQ(steps, "ewx");
            break;
        }
        termios after{};
        ::tcgetattr(slave, &after);
        EXPECT_EQ(test::tty_settings_differ(original, after), "");
        int exclusive = -1;
        EXPECT_EQ(::ioctl(slave, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 0) << "the device stays exclusive after kova ended";
    }
    ::close(master);
    ::close(slave);
}

// Sets a port's line up: divisor, then line control, as the programs do.
void set_up_port(std::uint16_t base, std::uint8_t divisor, std::uint8_t lcr)
{
    pc::Machine& m = pc::Machine::current();
    m.ports.out(base + 3, 0x80);
    m.ports.out(base + 0, divisor);
    m.ports.out(base + 1, 0);
    m.ports.out(base + 3, lcr);
}

// The radio's line on COM2 and the TNC's on COM1, as "kova /2" has them,
// and a byte sent on each.
void program_with_the_radio_on_com2()
{
    set_up_port(pc::Machine::com2_base, 24, 0x07);
    pc::Machine::current().ports.out(pc::Machine::com2_base, 0x00);
    set_up_port(pc::Machine::com1_base, 96, 0x03);
    pc::Machine::current().ports.out(pc::Machine::com1_base, 'A');
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Runner, NamesAPortWhoseSettingCouldNotAnswerAndTheTraceHeaderTellsTheRun)
{
    const std::filesystem::path work = std::filesystem::temp_directory_path() / ("kova-runner-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    const std::string trace = (work / "trace").string(), errors = (work / "errors").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("KOVA_COM1", "none", 1);
        ::setenv("KOVA_COM2", "sim:tnc", 1);
        ::setenv("KOVA_SOUND", "off", 1);
        ::setenv("KOVA_TRACE", trace.c_str(), 1);
        ::unsetenv("KOVA_VIDEO");
        const int errors_fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errors_fd, STDERR_FILENO);
        char name[] = "kova", port2[] = "/2";
        char* argv[] = {name, port2, nullptr};
        ::_exit(pc::run_program(2, argv, program_with_the_radio_on_com2, {.name = "kova", .full_screen = false}));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << std::hex << status;

    const std::string said = file_text(errors);
    EXPECT_NE(said.find("kova: COM2 was set up for the radio's line (4800 8N2), but KOVA_COM2=sim:tnc puts the simulated TNC there"),
              std::string::npos) << said;
    EXPECT_NE(said.find("Set KOVA_COM2 to your radio's serial device"), std::string::npos) << said;
    EXPECT_EQ(said.find("COM1"), std::string::npos) << "no TNC on COM1 is a choice: " << said;

    const std::string traced = file_text(trace);
    const std::string header = traced.substr(0, traced.find('\n'));
    EXPECT_EQ(header.rfind("# ", 0), 0u) << header;
    EXPECT_NE(header.find("  kova /2  KOVA_COM1=none KOVA_COM2=sim:tnc KOVA_TRACE=" + trace + " KOVA_SOUND=off KOVA_VIDEO=colour"),
              std::string::npos) << header;
    std::filesystem::remove_all(work);
}

void program_that_sends_a_byte()
{
    pc::Machine::current().ports.out(pc::Machine::com1_base, 'A');
}

TEST(Runner, ATraceFifoThatNothingReadsHoldsNothingUpAndIsReported)
{
    const std::filesystem::path work = std::filesystem::temp_directory_path() / ("kova-runner-fifo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    const std::string fifo = (work / "trace").string(), errors = (work / "errors").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("KOVA_COM1", "none", 1);
        ::setenv("KOVA_COM2", "none", 1);
        ::setenv("KOVA_TRACE", fifo.c_str(), 1);
        const int errors_fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errors_fd, STDERR_FILENO);
        char name[] = "tamber";
        char* argv[] = {name, nullptr};
        ::_exit(pc::run_program(1, argv, program_that_sends_a_byte, {.name = "tamber", .full_screen = false}));
    }
    int status = 0;
    pid_t ended = 0;
    for (int waited_ms = 0; ended == 0 && waited_ms < 10'000; waited_ms += 10) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0) ::usleep(10'000);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the program hung on its trace";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << std::hex << status;
    EXPECT_EQ(file_text(errors), "tamber: KOVA_TRACE: cannot write " + fifo + ": it is a FIFO that nothing reads; nothing was traced.\n");
    std::filesystem::remove_all(work);
}

}  // namespace
