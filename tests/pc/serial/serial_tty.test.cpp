// The host tty backend on a real pseudo-terminal: the line settings reach
// termios, bytes pass both ways untouched, the device's own settings come
// back on release, a device in use or missing or gone is reported and never
// crashes, the program's own terminal is never taken, and a burst of bytes
// reaches the program's interrupt handler one byte at a time.
#include "pc/serial/serial_tty.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/host_restore.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

constexpr int ready_timeout_ms = 2000;  // only a guard: the pty is ready in microseconds

// A pseudo-terminal: the test plays the device's far end on the master and
// keeps a descriptor of the slave to look at its settings.
class Pty {
public:
    Pty()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~Pty()
    {
        close_master();
        if (slave >= 0) ::close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void close_master()
    {
        if (master >= 0) ::close(master);
        master = -1;
    }
    termios settings() const
    {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }
    bool send(const std::string& bytes) const { return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()); }
    // What the backend sent, up to `count` bytes.
    std::string take_sent(std::size_t count) const
    {
        std::string bytes;
        while (bytes.size() < count && readable(master)) {
            char buffer[64];
            const ssize_t n = ::read(master, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    // Waits until `count` bytes from the master wait on the slave.
    bool slave_holds(int count) const
    {
        for (int tries = 0; tries < 100'000; ++tries) {
            int waiting = 0;
            if (::ioctl(slave, FIONREAD, &waiting) == 0 && waiting >= count) return true;
            if (!readable(slave)) return false;
        }
        return false;
    }

    static bool readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ready_timeout_ms) > 0;
    }

    int master = -1, slave = -1;
    std::string path;
};

class SerialTtyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pty.path.empty()) << "no pseudo-terminal"; }

    // Reads from the backend until `count` bytes have come, or nothing more does.
    std::string receive(pc::SerialTty& tty, std::size_t count)
    {
        std::string bytes;
        tty.set_receiver([&bytes](std::uint8_t b) { bytes += static_cast<char>(b); });
        while (bytes.size() < count && tty.poll_fd() >= 0 && Pty::readable(tty.poll_fd())) tty.on_readable();
        return bytes;
    }

    Pty pty;
};

const pc::LineSettings radio_line{24, 0x07};  // 4800 baud, 8N2

// A pty keeps the speed and the stop bits but always has 8 data bits and no
// parity, so only such lines can be read back from it.
struct TermiosCase {
    pc::LineSettings line;
    speed_t speed;
    bool two_stop_bits;
};

const TermiosCase termios_cases[] = {
    {{24, 0x07}, B4800, true},
    {{96, 0x03}, B1200, false},
    {{1, 0x03}, B115200, false},
    {{384, 0x07}, B300, true},
};

TEST_F(SerialTtyTest, TheLineBecomesRawTermios)
{
    for (const TermiosCase& c : termios_cases) {
        SCOPED_TRACE(testing::Message() << "divisor " << c.line.divisor << ", LCR " << std::hex << int{c.line.lcr});
        pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
        tty.activate();
        ASSERT_GE(tty.poll_fd(), 0) << tty.problem();
        EXPECT_EQ(tty.problem(), "");
        tty.set_line(c.line);

        const termios t = pty.settings();
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        EXPECT_EQ(::cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop_bits);
        EXPECT_EQ(t.c_cflag & (PARENB | CRTSCTS), 0u);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "raw input";
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IXON | ISTRIP), 0u) << "bytes untranslated";
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << "raw output";
        tty.release();
    }
}

TEST_F(SerialTtyTest, ALineTheDeviceDoesNotTakeIsReportedAndThePortGoesOn)
{
    // A pty keeps 2 stop bits but not 7 data bits and even parity, as a
    // cheap adapter keeps 1 stop bit when asked for 2.
    std::vector<std::string> events;
    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.set_event_observer([&events](std::string_view e) { events.emplace_back(e); });
    tty.activate();
    tty.set_line(radio_line);
    EXPECT_EQ(tty.problem(), "") << "8N2 is taken";
    tty.set_line({12, 0x1E});  // 9600 7E2
    const std::string problem = tty.problem();
    for (const char* words : {"COM1", "did not take", "9600 baud 7E2", "ran at 9600 baud 8N2", "another"})
        EXPECT_NE(problem.find(words), std::string::npos) << words << " not in: " << problem;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "line not taken: 9600 baud 7E2 asked, 9600 baud 8N2 taken");
    tty.transmit('K');
    EXPECT_EQ(pty.take_sent(1), "K") << "the port goes on";
}

TEST_F(SerialTtyTest, ALineSetBeforeTheDeviceIsOpenedIsAppliedOnOpening)
{
    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.set_line(radio_line);
    tty.activate();
    const termios t = pty.settings();
    EXPECT_EQ(::cfgetospeed(&t), speed_t{B4800});
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(SerialTtyTest, BytesPassBothWaysUntouched)
{
    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.activate();
    tty.set_line(radio_line);

    const std::string from_radio("\x00\x41\xFF\r\n\x03\x1A", 7);
    ASSERT_TRUE(pty.send(from_radio));
    EXPECT_EQ(receive(tty, from_radio.size()), from_radio);

    const std::string to_radio("\x00\x00\x00\x00\x0B\n\r\xFF", 8);
    for (char c : to_radio) tty.transmit(static_cast<std::uint8_t>(c));
    EXPECT_EQ(pty.take_sent(to_radio.size()), to_radio);
    EXPECT_EQ(tty.problem(), "");
}

TEST_F(SerialTtyTest, ModemControlOnADeviceWithoutModemLinesIsQuiet)
{
    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.set_modem_control(true, true);
    tty.activate();
    tty.set_line(radio_line);
    tty.set_modem_control(false, true);
    tty.set_modem_control(true, false);
    EXPECT_EQ(tty.problem(), "");
    EXPECT_GE(tty.poll_fd(), 0);
    tty.transmit('K');
    EXPECT_EQ(pty.take_sent(1), "K");
}

// The device's exclusive mark as TIOCGEXCL reports it (1 or 0; -1 when it
// cannot be asked): root, as tests run here, opens a marked device anyway,
// so only asking shows the mark.
int exclusive_mark(const Pty& pty)
{
    int exclusive = -1;
    return ::ioctl(pty.slave, TIOCGEXCL, &exclusive) == 0 ? exclusive != 0 : -1;
}

// What the device must look like once kova has let it go.
void expect_given_back(const Pty& pty, const termios& original)
{
    const termios after = pty.settings();
    EXPECT_EQ(after.c_iflag, original.c_iflag);
    EXPECT_EQ(after.c_oflag, original.c_oflag);
    EXPECT_EQ(after.c_cflag, original.c_cflag);
    EXPECT_EQ(after.c_lflag, original.c_lflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&original));
    EXPECT_EQ(after.c_cc[VMIN], original.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], original.c_cc[VTIME]);
    EXPECT_EQ(exclusive_mark(pty), 0) << "the device stays exclusive: the next non-root user is refused";
}

TEST_F(SerialTtyTest, ReleasePutsBackTheDevicesOwnSettingsAndClearsTheExclusiveMark)
{
    const termios original = pty.settings();
    {
        pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
        tty.activate();
        tty.set_line(radio_line);
        ASSERT_NE(pty.settings().c_lflag, original.c_lflag) << "the line was not applied";
        ASSERT_EQ(exclusive_mark(pty), 1) << "the device was not made exclusive";
        tty.release();
        EXPECT_EQ(tty.poll_fd(), -1);
        tty.release();  // twice is harmless
    }
    expect_given_back(pty, original);

    pc::SerialTty again(pty.path, "COM1", "KOVA_COM1");
    again.activate();
    EXPECT_GE(again.poll_fd(), 0) << "released means free for the next user: " << again.problem();
}

TEST_F(SerialTtyTest, TheCrashRestorerGivesTheDeviceBack)
{
    const termios original = pty.settings();
    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.activate();
    tty.set_line(radio_line);
    ASSERT_EQ(exclusive_mark(pty), 1);
    pc::host::restore_all_after_crash();  // what the fatal-signal handler does
    expect_given_back(pty, original);
}

// Both settings naming one device (here once through a link): the second
// port is told which port has it, not that another program does.
TEST_F(SerialTtyTest, ADeviceThatTheOtherPortHasIsRefusedNamingThatPort)
{
    const std::filesystem::path link = std::filesystem::temp_directory_path() / ("kova-test-both-" + std::to_string(::getpid()));
    std::filesystem::create_symlink(pty.path, link);
    pc::SerialTty first(pty.path, "COM1", "KOVA_COM1");
    first.activate();
    ASSERT_GE(first.poll_fd(), 0);

    pc::SerialTty second(link.string(), "COM2", "KOVA_COM2");
    first.set_other_port(second);
    second.set_other_port(first);
    second.set_line({96, 0x03});  // the TNC's line
    second.activate();
    EXPECT_EQ(second.poll_fd(), -1);
    EXPECT_EQ(second.problem(), "COM2: " + link.string() + " is the device that COM1 (KOVA_COM1) already uses; one device "
                                "cannot be two ports, so it was left to that one. Set KOVA_COM2 to your TNC's serial device, "
                                "to sim:tnc for the simulated TNC, or to none.");

    second.transmit('x');  // a refused port is a port with nothing attached
    first.transmit('y');
    EXPECT_EQ(pty.take_sent(1), "y");
    std::filesystem::remove(link);

    // Given back, the device is any port's again.
    first.release();
    pc::SerialTty third(pty.path, "COM2", "KOVA_COM2");
    third.set_other_port(first);
    third.activate();
    EXPECT_GE(third.poll_fd(), 0) << third.problem();
}

// The multiplexer makes a new pseudo-terminal each time it is opened, with
// nothing at its other end: never taken, under either of its names.
TEST(SerialTtyMultiplexer, ThePtyMultiplexerIsNeverTaken)
{
    for (const char* path : {"/dev/ptmx", "/dev/pts/ptmx"}) {
        SCOPED_TRACE(path);
        if (!std::filesystem::exists(path)) continue;
        pc::SerialTty tty(path, "COM1", "KOVA_COM1");
        tty.activate();
        tty.set_line(radio_line);
        EXPECT_EQ(tty.poll_fd(), -1);
        EXPECT_EQ(tty.problem(), std::string("COM1: ") + path + " is the pseudo-terminal multiplexer, not a serial port: "
                                 "opening it makes a new pseudo-terminal that nothing is attached to, so it was left alone "
                                 "(a simulator's pseudo-terminal is the /dev/pts/N it names, or its --link). Set KOVA_COM1 "
                                 "to your radio's serial device (for example /dev/ttyUSB0 or /dev/serial/by-id/...), or to "
                                 "sim:ft767 for the simulated radio.");
    }
}

TEST_F(SerialTtyTest, ARefusalLeavesTheHoldersDeviceAsItWas)
{
    // Another program holds the device with a lock, without TIOCEXCL.
    const int holder = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.activate();
    EXPECT_NE(tty.problem().find("in use"), std::string::npos) << tty.problem();

    int exclusive = -1;
    ASSERT_EQ(::ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0) << "the refused opener made the holder's device exclusive";
    ::close(holder);
}

// A process of its own that stays until the test ends: `start` runs in it
// first, then it names itself and tells the test it is ready.
class Holder {
public:
    Holder(const char* name, const std::function<void(int report_fd)>& start)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(stay_) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(stay_[1]);
            start(ready[1]);
            ::prctl(PR_SET_NAME, name);
            const ssize_t ready_told = ::write(ready[1], "\n", 1);
            char end = 0;
            const ssize_t n = ::read(stay_[0], &end, 1);  // until the test closes its end
            (void)ready_told;
            (void)n;
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stay_[0]);
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') told += c;
        ::close(ready[0]);
    }
    ~Holder()
    {
        ::close(stay_[1]);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    pid_t pid = -1;
    std::string told;  // what `start` wrote before the ready line

private:
    int stay_[2] = {-1, -1};
};

TEST(SerialTtyHolder, TheProgramHoldingThePtyIsNamedNotThePeerAtItsFarEnd)
{
    // A simulator makes the pty and keeps both of its ends open; then a
    // first program takes the slave side as its port.
    const Holder peer("kova-test-peer", [](int report_fd) {
        static int master = -1, slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        const ssize_t n = ::write(report_fd, name, std::strlen(name));
        (void)n;
    });
    ASSERT_FALSE(peer.told.empty()) << "the peer made no pty";
    const std::string path = peer.told;
    const Holder first("kova-test-first", [&path](int) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::flock(fd, LOCK_EX | LOCK_NB);
    });

    pc::SerialTty second(path, "COM1", "KOVA_COM1");
    second.activate();
    const std::string problem = second.problem();
    EXPECT_NE(problem.find("in use by kova-test-first (pid " + std::to_string(first.pid) + ")"), std::string::npos)
        << problem;
    EXPECT_EQ(problem.find("kova-test-peer"), std::string::npos) << problem;
}

// The exclusive mark with its holder gone: a process that marked the device
// and was killed (kill -9) before it could clear the mark, while the device
// stays open at its far end (here the test's own pty).
void mark_and_die(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::flock(fd, LOCK_EX | LOCK_NB);
        ::ioctl(fd, TIOCEXCL);
        ::raise(SIGKILL);
    }
    ::waitpid(pid, nullptr, 0);
}

// A try to take the device, in a process without CAP_SYS_ADMIN (the open()
// of a marked device is refused, as for any user) or as this one is.
struct Taking {
    bool taken = false;
    std::string problem;
};

Taking try_to_take(const std::string& path, bool as_root)
{
    const auto take = [&path] {
        pc::SerialTty tty(path, "COM1", "KOVA_COM1");
        tty.activate();
        return Taking{tty.poll_fd() >= 0, tty.problem()};
    };
    if (as_root) return take();
    int told[2];
    if (::pipe(told) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(told[0]);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        ::syscall(SYS_capget, &header, caps);
        caps[CAP_SYS_ADMIN / 32].effective &= ~(1U << (CAP_SYS_ADMIN % 32));
        const bool dropped = ::syscall(SYS_capset, &header, caps) == 0;
        const Taking taking = dropped ? take() : Taking{true, "CAP_SYS_ADMIN could not be dropped"};
        const std::string text = std::string(taking.taken ? "1" : "0") + taking.problem;
        const ssize_t n = ::write(told[1], text.data(), text.size());
        (void)n;
        ::_exit(0);
    }
    ::close(told[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(told[0]);
    ::waitpid(pid, nullptr, 0);
    if (text.empty()) return {false, "the child told nothing"};
    return {text[0] == '1', text.substr(1)};
}

TEST_F(SerialTtyTest, AMarkLeftByAHolderThatWasKilledIsSaidToBeSo)
{
    mark_and_die(pty.path);
    ASSERT_EQ(exclusive_mark(pty), 1) << "the killed holder's mark is not there to test with";
    const Taking user = try_to_take(pty.path, false);
    EXPECT_FALSE(user.taken);
    EXPECT_EQ(user.problem, "COM1: cannot open " + pty.path + ": the device is marked for one program's use alone, but no "
                            "program that holds it was found: the one that marked it ended without giving it back (killed "
                            "with kill -9, say). The mark goes once nothing has the device open any more: restart the "
                            "program at its other end (for a pseudo-terminal, the simulator), or unplug the adapter and "
                            "plug it in again; or set KOVA_COM1 to another device.");

    // Root's open passes the mark: with the lock free and nobody else
    // holding the device, the dead holder's mark is taken over, and cleared
    // with ours when the device is given back.
    {
        pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
        tty.activate();
        EXPECT_GE(tty.poll_fd(), 0) << tty.problem();
        EXPECT_EQ(tty.problem(), "");
    }
    EXPECT_EQ(exclusive_mark(pty), 0);
    EXPECT_TRUE(try_to_take(pty.path, false).taken) << "the next user is still turned away";
}

// A program that marked the device for itself, without a lock, and has it
// open is left with it by any user, root too (whose open the mark does not stop).
TEST_F(SerialTtyTest, AMarkWhoseProgramHasTheDeviceOpenIsLeftToIt)
{
    const std::string path = pty.path;
    const Holder marker("kova-test-mark", [&path, master = pty.master](int) {
        ::close(master);  // inherited: it would make this the device's far end
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::ioctl(fd, TIOCEXCL);
    });
    ASSERT_EQ(exclusive_mark(pty), 1);
    for (const bool as_root : {false, true}) {
        SCOPED_TRACE(as_root ? "as root" : "as a user");
        const Taking taking = try_to_take(path, as_root);
        EXPECT_FALSE(taking.taken);
        EXPECT_EQ(taking.problem, "COM1: cannot open " + path + ": the device is marked for one program's use alone, and "
                                  "kova-test-mark (pid " + std::to_string(marker.pid) + ") has it open. Close that program, "
                                  "or set KOVA_COM1 to another device.");
    }
    EXPECT_EQ(exclusive_mark(pty), 1) << "the holder's mark was cleared";
}

struct AdviceCase {
    const char* name;
    std::optional<pc::LineSettings> line;  // as the program set the port up; none: not set up
    std::vector<std::string> says;
    std::vector<std::string> never_says;
};

const AdviceCase advice_cases[] = {
    {"the radio's line", pc::LineSettings{24, 0x07}, {"radio's serial device", "sim:ft767"}, {"sim:tnc", "none"}},
    {"the TNC's line", pc::LineSettings{96, 0x03}, {"TNC's serial device", "sim:tnc", "none"}, {"sim:ft767"}},
    {"a port not set up", std::nullopt, {"the radio or the TNC", "sim:ft767", "sim:tnc", "none"}, {}},
};

TEST(SerialTtyAdvice, AMissingDevicesAdviceFitsWhatTheProgramSetThePortUpFor)
{
    for (const AdviceCase& c : advice_cases) {
        SCOPED_TRACE(c.name);
        pc::SerialTty tty("/dev/kova-test-no-such-device", "COM2", "KOVA_COM2");
        tty.activate();  // the device is looked for before the line is set
        if (c.line) tty.set_line(*c.line);
        const std::string problem = tty.problem();
        EXPECT_NE(problem.find("Set KOVA_COM2 to"), std::string::npos) << problem;
        for (const std::string& words : c.says) EXPECT_NE(problem.find(words), std::string::npos) << problem;
        for (const std::string& words : c.never_says) EXPECT_EQ(problem.find(words), std::string::npos) << problem;
    }
}

TEST_F(SerialTtyTest, TheProgramsOwnTerminalIsNeverTakenUnderAnyName)
{
    const std::filesystem::path link = std::filesystem::temp_directory_path() / ("kova-test-tty-" + std::to_string(::getpid()));
    std::filesystem::create_symlink(pty.path, link);
    const termios original = pty.settings();
    const int saved_input = ::dup(STDIN_FILENO);
    ::dup2(pty.slave, STDIN_FILENO);  // the program runs in this terminal

    for (const std::string& path : {pty.path, link.string()}) {
        SCOPED_TRACE(path);
        pc::SerialTty tty(path, "COM1", "KOVA_COM1");
        tty.activate();
        tty.set_line(radio_line);
        tty.transmit('x');
        EXPECT_EQ(tty.poll_fd(), -1);
        const std::string problem = tty.problem();
        for (const std::string& words : {path, std::string("terminal this program runs in"), std::string("nothing was sent"),
                                         std::string("KOVA_COM1"), std::string("sim:ft767")})
            EXPECT_NE(problem.find(words), std::string::npos) << problem;
        tty.release();
    }
    ::dup2(saved_input, STDIN_FILENO);
    ::close(saved_input);
    std::filesystem::remove(link);
    pollfd sent{pty.master, POLLIN, 0};
    EXPECT_EQ(::poll(&sent, 1, 0), 0) << "a byte reached the terminal";
    expect_given_back(pty, original);
}

// A process of its own that opens the device, and locks it if asked, then
// waits to be ended.
pid_t hold_open(const std::string& path, bool lock)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0 && (!lock || ::flock(fd, LOCK_EX | LOCK_NB) == 0)) {
            const ssize_t written = ::write(ready[1], "r", 1);
            (void)written;
        }
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char note = 0;
    const bool holds = pid > 0 && ::read(ready[0], &note, 1) == 1;
    ::close(ready[0]);
    if (!holds && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

TEST_F(SerialTtyTest, ARefusalNamesTheHolderOfTheLockNotAnotherOpener)
{
    // A simulator keeps its own pty open; so may a getty or a monitor.
    const pid_t opener = hold_open(pty.path, false);
    const pid_t holder = hold_open(pty.path, true);
    ASSERT_GT(opener, 0);
    ASSERT_GT(holder, 0);

    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.activate();
    const std::string problem = tty.problem();
    for (const pid_t pid : {opener, holder}) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_NE(problem.find("(pid " + std::to_string(holder) + ")"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("(pid " + std::to_string(opener) + ")"), std::string::npos) << problem;
}

struct OpenFailureCase {
    const char* path;
    const char* says;
};

const OpenFailureCase open_failure_cases[] = {
    {"/dev/kova-test-no-such-device", "no such device"},
    {"/dev/null", "not a serial device"},
};

TEST_F(SerialTtyTest, ADeviceThatCannotBeOpenedIsNamedWithTheSettingToChange)
{
    for (const OpenFailureCase& c : open_failure_cases) {
        SCOPED_TRACE(c.path);
        pc::SerialTty tty(c.path, "COM1", "KOVA_COM1");
        tty.activate();
        tty.set_line(radio_line);
        tty.set_modem_control(true, true);
        tty.transmit('x');
        tty.on_readable();
        EXPECT_EQ(tty.poll_fd(), -1);
        const std::string problem = tty.problem();
        EXPECT_NE(problem.find("COM1"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.path), std::string::npos) << problem;
        EXPECT_NE(problem.find("KOVA_COM1"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        tty.release();
    }
}

// A FIFO named as the port is opened without waiting for its other end,
// and refused as no serial device.
TEST_F(SerialTtyTest, AFifoIsNotWaitedForAndIsNoSerialDevice)
{
    const std::string fifo = (std::filesystem::temp_directory_path() / ("kova-port-fifo-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    pc::SerialTty tty(fifo, "COM1", "KOVA_COM1");
    tty.activate();
    EXPECT_EQ(tty.poll_fd(), -1);
    EXPECT_NE(tty.problem().find(fifo + " is not a serial device"), std::string::npos) << tty.problem();
    std::filesystem::remove(fifo);
}

TEST_F(SerialTtyTest, ADeviceThatGoesAwayMakesThePortSilent)
{
    pc::SerialTty tty(pty.path, "COM1", "KOVA_COM1");
    tty.activate();
    tty.set_line(radio_line);
    ASSERT_GE(tty.poll_fd(), 0);

    pty.close_master();  // the adapter is pulled
    ASSERT_TRUE(Pty::readable(tty.poll_fd())) << "the hang-up shows as readable";
    tty.on_readable();
    EXPECT_EQ(tty.poll_fd(), -1);
    EXPECT_NE(tty.problem().find("went away"), std::string::npos) << tty.problem();
    EXPECT_NE(tty.problem().find(pty.path), std::string::npos) << tty.problem();

    tty.transmit('x');
    tty.on_readable();
    tty.set_line(radio_line);
    tty.release();
    EXPECT_EQ(tty.poll_fd(), -1);
}

// A name for the device that can be made to point elsewhere, as a
// /dev/serial/by-id link does when an adapter is plugged back in.
class DeviceLink {
public:
    DeviceLink() : path_(std::filesystem::temp_directory_path() / ("kova-test-link-" + std::to_string(::getpid()))) {}
    ~DeviceLink() { remove(); }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    void point_to(const std::string& device)
    {
        remove();
        std::filesystem::create_symlink(device, path_);
    }
    void remove() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A second opener with a lock of its own gets it only if the device is free.
bool lock_free(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST_F(SerialTtyTest, ARepluggedDeviceIsTakenAgainAsAtTheStartWhenThePortIsNextUsed)
{
    DeviceLink link;
    link.point_to(pty.path);
    std::vector<std::string> events;
    pc::SerialTty tty(link.path(), "COM1", "KOVA_COM1");
    tty.set_event_observer([&events](std::string_view e) { events.emplace_back(e); });
    tty.activate();
    tty.set_line(radio_line);
    tty.set_modem_control(true, true);
    ASSERT_GE(tty.poll_fd(), 0) << tty.problem();

    pty.close_master();  // the adapter is pulled: its link goes
    link.remove();
    ASSERT_TRUE(Pty::readable(tty.poll_fd()));
    tty.on_readable();
    ASSERT_EQ(tty.poll_fd(), -1);
    const std::size_t events_when_gone = events.size();

    tty.look_for_device();  // used while it is not there: the port stays silent, quietly
    EXPECT_EQ(tty.poll_fd(), -1);
    EXPECT_EQ(events.size(), events_when_gone) << events.back();
    EXPECT_NE(tty.problem().find("went away"), std::string::npos) << tty.problem();

    Pty replugged;
    const termios original = replugged.settings();
    link.point_to(replugged.path);
    EXPECT_EQ(tty.poll_fd(), -1) << "nothing is looked for while the port is not used";
    EXPECT_TRUE(lock_free(replugged.path));

    tty.look_for_device();
    ASSERT_GE(tty.poll_fd(), 0) << tty.problem();
    EXPECT_EQ(tty.problem(), "");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "opened " + link.path() + " again");
    const termios taken = replugged.settings();
    EXPECT_EQ(::cfgetospeed(&taken), speed_t{B4800});
    EXPECT_NE(taken.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(taken.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(exclusive_mark(replugged), 1);
    EXPECT_FALSE(lock_free(replugged.path)) << "taken without its lock";
    tty.transmit('x');
    EXPECT_EQ(replugged.take_sent(1), "x");

    tty.release();
    expect_given_back(replugged, original);
    EXPECT_TRUE(lock_free(replugged.path));
}

TEST_F(SerialTtyTest, APtyNamedByItsNumberIsNotLookedForAgain)
{
    // Its number goes to the next pseudo-terminal opened, which is someone
    // else's: a terminal window, say.
    auto first = std::make_unique<Pty>();
    const std::string number_path = first->path;
    pc::SerialTty tty(number_path, "COM1", "KOVA_COM1");
    tty.activate();
    ASSERT_GE(tty.poll_fd(), 0) << tty.problem();
    first.reset();
    ASSERT_TRUE(Pty::readable(tty.poll_fd()));
    tty.on_readable();
    ASSERT_EQ(tty.poll_fd(), -1);

    // The kernel hands out the lowest free number: the next pty takes it.
    std::vector<std::unique_ptr<Pty>> others;
    while (others.size() < 20 && (others.empty() || others.back()->path != number_path))
        others.push_back(std::make_unique<Pty>());
    if (others.back()->path != number_path) GTEST_SKIP() << "another program took " << number_path;
    const Pty& stranger = *others.back();
    const termios original = stranger.settings();

    tty.look_for_device();
    tty.transmit('x');
    EXPECT_EQ(tty.poll_fd(), -1);
    pollfd sent{stranger.master, POLLIN, 0};
    EXPECT_EQ(::poll(&sent, 1, 0), 0) << "a byte went to a stranger's terminal";
    expect_given_back(stranger, original);
}

// ------------------------------------------------------------ through the machine

std::string bytes_taken_by_handler;

// The system's receive handler: one byte from RBR per interrupt, then the
// end of interrupt.
void com1_receive_handler()
{
    bytes_taken_by_handler += static_cast<char>(pc::port_in(pc::Machine::com1_base));
    pc::port_out(0x20, 0x20);
}

TEST_F(SerialTtyTest, APortTheProgramNeverSetUpLeavesTheDeviceAlone)
{
    const termios original = pty.settings();
    pc::MachineSetup setup;
    setup.serial[0] = std::make_unique<pc::SerialTty>(pty.path, "COM1", "KOVA_COM1");
    pc::Machine machine(std::move(setup));
    constexpr std::uint16_t base = pc::Machine::com1_base;

    // The control program's test mode flushes the radio port's receive ring
    // (FLUSHRBUFFER reads RBR) without ever setting the port up.
    machine.ports.in(base + 0);
    machine.ports.in(base + 5);
    machine.delay_ms(100);
    EXPECT_FALSE(machine.com[0]->activated());
    EXPECT_EQ(machine.com[0]->backend().poll_fd(), -1) << "the device was opened";
    EXPECT_EQ(exclusive_mark(pty), 0) << "the device was made exclusive";
    const termios after = pty.settings();
    EXPECT_EQ(after.c_lflag, original.c_lflag) << "the device was made raw";
    EXPECT_EQ(after.c_cflag, original.c_cflag);
    EXPECT_EQ(machine.device_problems(), std::vector<std::string>{});

    // Setting the port up starts with a write: now the device is ours.
    machine.ports.out(base + 1, 0);
    EXPECT_TRUE(machine.com[0]->activated());
    EXPECT_GE(machine.com[0]->backend().poll_fd(), 0) << machine.com[0]->backend().problem();
    EXPECT_EQ(exclusive_mark(pty), 1);
}

// The radio port's set-up, as the system does it: 4800 8N2, DTR + RTS +
// OUT2, line 4 let through, received-data interrupt on.
void set_up_com1()
{
    constexpr std::uint16_t base = pc::Machine::com1_base;
    pc::port_out(base + 1, 0);
    pc::set_vector(0x0C, com1_receive_handler);
    pc::port_out(base + 3, 0x80);
    pc::port_out(base + 0, 24);
    pc::port_out(base + 1, 0);
    pc::port_out(base + 3, 0x07);
    pc::port_out(base + 4, 0x0B);
    pc::port_out(0x21, static_cast<std::uint8_t>(pc::port_in(0x21) & ~0x10));
    pc::port_in(base + 0);
    pc::port_in(base + 5);
    pc::port_out(base + 1, 1);
}

TEST_F(SerialTtyTest, ABurstFromTheDeviceReachesTheHandlerByteByByte)
{
    pc::MachineSetup setup;
    setup.serial[0] = std::make_unique<pc::SerialTty>(pty.path, "COM1", "KOVA_COM1");
    pc::Machine machine(std::move(setup));
    bytes_taken_by_handler.clear();
    set_up_com1();
    ASSERT_EQ(machine.device_problems(), std::vector<std::string>{});

    // A USB adapter hands over what came in since its last transfer at once.
    const std::string status("\x12\x34\x56\x78\x9A\x00\xFF\x0B", 8);
    ASSERT_TRUE(pty.send(status));
    ASSERT_TRUE(pty.slave_holds(static_cast<int>(status.size())));
    pc::delay_ms(20);
    EXPECT_EQ(bytes_taken_by_handler, status);
}

TEST_F(SerialTtyTest, TheProgramHasThePortsDeviceLookedForWhenItsPeerMaySpeakFirst)
{
    // A terminal opening on a port whose device was plugged back in: what
    // the peer says reaches the program before it has sent anything.
    DeviceLink link;
    link.point_to(pty.path);
    pc::MachineSetup setup;
    setup.serial[0] = std::make_unique<pc::SerialTty>(link.path(), "COM1", "KOVA_COM1");
    pc::Machine machine(std::move(setup));
    bytes_taken_by_handler.clear();
    set_up_com1();
    ASSERT_GE(machine.com[0]->backend().poll_fd(), 0);

    pty.close_master();
    pc::delay_ms(10);  // the machine hears of it
    ASSERT_EQ(machine.com[0]->backend().poll_fd(), -1);
    Pty replugged;
    link.point_to(replugged.path);
    pc::look_for_serial_device(pc::Machine::com2_base);
    pc::delay_ms(10);
    EXPECT_EQ(machine.com[0]->backend().poll_fd(), -1) << "the other port's word took this one";

    pc::look_for_serial_device(pc::Machine::com1_base);
    ASSERT_GE(machine.com[0]->backend().poll_fd(), 0) << machine.com[0]->backend().problem();
    ASSERT_TRUE(replugged.send("cmd:"));
    ASSERT_TRUE(replugged.slave_holds(4));
    pc::delay_ms(10);
    EXPECT_EQ(bytes_taken_by_handler, "cmd:");
    EXPECT_EQ(machine.device_problems(), std::vector<std::string>{});
}

}  // namespace
