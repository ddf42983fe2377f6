// The serial trace: every byte on either port, with time, port and direction.
#include "pc/serial_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/machine.h"

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SerialTrace, RecordsEachByteOfBothPortsForAPerson)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("kova-trace-" + std::to_string(::getpid()))).string();
    {
        pc::MachineSetup setup;
        setup.trace_path = path;
        pc::Machine m(std::move(setup));
        m.delay_ms(1500);
        m.ports.out(0x3F8, 0x41);       // COM1 sends "A"
        m.com[1]->line_received(0x0B);  // COM2 receives 0Bh
        EXPECT_TRUE(m.device_problems().empty());
    }
    EXPECT_EQ(read_file(path),
              "      time s  port  dir  hex  chr\n"
              "    1.500000  COM1  out   41    A\n"
              "    1.500000  COM2  in    0B    .\n");
    std::filesystem::remove(path);
}

TEST(SerialTrace, AFileThatCannotBeWrittenIsReportedAfterTheRun)
{
    pc::MachineSetup setup;
    setup.trace_path = "/nonexistent-dir/trace";
    pc::Machine m(std::move(setup));
    m.ports.out(0x3F8, 0x41);
    ASSERT_EQ(m.device_problems().size(), 1u);
    EXPECT_NE(m.device_problems()[0].find("/nonexistent-dir/trace"), std::string::npos);
}

}  // namespace
