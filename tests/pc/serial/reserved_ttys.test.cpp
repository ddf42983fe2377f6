// The terminals a serial port must never take: the consoles the kernel
// lists (read here from a small stand-in for /sys/class/tty), the
// program's own terminal and the pseudo-terminal multiplexer.
#include "pc/serial/reserved_ttys.h"

#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A sysfs tty directory whose console list is "tty0 ttyKOVA": tty0 stands
// for virtual console 3, in front; ttyKOVA is device 200:7.
class FakeSysfs {
public:
    FakeSysfs() : root_(fs::temp_directory_path() / ("kova-sysfs-" + std::to_string(::getpid())))
    {
        write("console/active", "tty0 ttyKOVA\n");
        write("tty0/dev", "4:0\n");
        write("tty0/active", "tty3\n");
        write("tty3/dev", "4:3\n");
        write("tty5/dev", "4:5\n");
        write("ttyKOVA/dev", "200:7\n");
    }
    ~FakeSysfs() { fs::remove_all(root_); }
    std::string path() const { return root_.string(); }

private:
    void write(const std::string& file, const std::string& text)
    {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    fs::path root_;
};

struct DeviceCase {
    const char* name;
    dev_t device;
    pc::ReservedTty expected;
};

const DeviceCase device_cases[] = {
    {"a listed console", makedev(200, 7), pc::ReservedTty::system_console},
    {"tty0 itself", makedev(4, 0), pc::ReservedTty::system_console},
    {"the virtual console tty0 stands for", makedev(4, 3), pc::ReservedTty::system_console},
    {"/dev/console", makedev(5, 1), pc::ReservedTty::system_console},
    {"/dev/tty", makedev(5, 0), pc::ReservedTty::own_terminal},
    // Opening it makes a new pseudo-terminal: there is never anything at its other end.
    {"/dev/ptmx", makedev(5, 2), pc::ReservedTty::pty_multiplexer},
    {"a virtual console in the back", makedev(4, 5), pc::ReservedTty::none},
    {"another device of the console's driver", makedev(200, 8), pc::ReservedTty::none},
};

TEST(ReservedTtys, TheConsolesTheKernelListsAndThePtyMultiplexerAreReserved)
{
    const FakeSysfs sysfs;
    for (const DeviceCase& c : device_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pc::reserved_tty(c.device, sysfs.path()), c.expected);
    }
    EXPECT_EQ(pc::reserved_tty(makedev(200, 7), "/nonexistent-sysfs"), pc::ReservedTty::none)
        << "without a console list only /dev/console is known";
}

TEST(ReservedTtys, AStandardStreamsTerminalIsTheProgramsOwn)
{
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct stat pty {};
    ASSERT_EQ(::fstat(slave, &pty), 0);
    const FakeSysfs sysfs;
    EXPECT_EQ(pc::reserved_tty(pty.st_rdev, sysfs.path()), pc::ReservedTty::none);

    const int saved_input = ::dup(STDIN_FILENO);
    ::dup2(slave, STDIN_FILENO);
    const pc::ReservedTty while_input = pc::reserved_tty(pty.st_rdev, sysfs.path());
    ::dup2(saved_input, STDIN_FILENO);
    ::close(saved_input);
    EXPECT_EQ(while_input, pc::ReservedTty::own_terminal);
    ::close(master);
    ::close(slave);
}

}  // namespace
