// The console of a line-output program as text on the standard output, and
// the standard error device beside it.
#include "pc/runtime/line_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"

namespace {

struct TextCase {
    std::string written;
    std::string text;
};

// Line ends and backspace go through; every other code, control codes and
// ESC included, is its picture; so is everything above 7Fh.
const TextCase text_cases[] = {
    {"Loading  7.03075\r\n", "Loading  7.03075\r\n"},
    {"ab\bc\rd\n", "ab\bc\rd\n"},
    {"\x1B[2J", "←[2J"},
    {std::string("\x00\x01\x7F", 3), " ☺⌂"},
    {"\x10\x11\x09\x0C", "►◄○♀"},
    {"\xC4\xB3\xDB\xE3\xFF", "─│█π "},
};

TEST(LineOutput, LineEndsAndBackspaceGoThroughAndEveryOtherCodeIsItsPicture)
{
    for (const TextCase& c : text_cases) {
        std::string out;
        pc::LineOutput line([&out](std::string_view text) { out += text; });
        for (const char ch : c.written) line.put(static_cast<std::uint8_t>(ch));
        line.flush();
        EXPECT_EQ(out, c.text) << testing::PrintToString(c.written);
    }
}

TEST(LineOutput, TextIsHandedOnOnlyAtAFlushAndAnEmptyFlushWritesNothing)
{
    std::vector<std::string> writes;
    pc::LineOutput line([&writes](std::string_view text) { writes.emplace_back(text); });
    line.flush();
    line.put('a');
    line.put('b');
    EXPECT_TRUE(writes.empty());
    line.flush();
    line.flush();
    EXPECT_EQ(writes, std::vector<std::string>{"ab"});
}

// A machine of a line-output program, with both streams kept in one log
// (so their order shows), each write marked with its stream.
class LineOutputMachine : public ::testing::Test {
protected:
    LineOutputMachine()
    {
        pc::MachineSetup setup;
        setup.standard_output = [this](std::string_view text) { log.push_back("out:" + std::string(text)); };
        setup.standard_error = [this](std::string_view text) { log.push_back("err:" + std::string(text)); };
        machine = std::make_unique<pc::Machine>(std::move(setup));
    }

    std::vector<std::string> log;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(LineOutputMachine, ConsoleTextReachesTheOutputWhenTheProgramWaitsAndStaysInVideoMemory)
{
    pc::write("Yaesu");
    pc::write_number(7, 3);
    pc::write_real(7.03075, 8, 5);
    pc::write_line();
    pc::write_char(7);  // a sound, not text
    EXPECT_TRUE(log.empty());
    pc::delay_ms(1);
    EXPECT_EQ(log, std::vector<std::string>{"out:Yaesu  7 7.03075\r\n"});
    EXPECT_EQ(machine->video.character(0, 0), 'Y');
    pc::write("end");
    machine->release_devices();
    EXPECT_EQ(log.back(), "out:end");
}

TEST_F(LineOutputMachine, AnErrorLineFollowsTheConsoleTextBeforeItAndCannotActOnATerminal)
{
    pc::write("Loading\r");
    pc::write_error_line("bad \"\x1B[2J\x07\"");
    EXPECT_EQ(log, (std::vector<std::string>{"out:Loading\r", "err:bad \"←[2J•\"\n"}));
}

}  // namespace
