// Text files in the current directory or one named, read as DOS programs
// read them: the three line ends, cut lines, Ctrl-Z, names without regard to
// case, and what cannot be opened and why.  Each test runs in a fresh
// temporary directory.
#include "pc/text_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace {

// Makes a temporary directory the current one, and puts back the old one
// (and removes the temporary one) at the end.
class TemporaryDirectory {
public:
    TemporaryDirectory() : previous_(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-textfile-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        if (!path_.empty()) std::filesystem::current_path(path_);
    }
    ~TemporaryDirectory()
    {
        std::filesystem::current_path(previous_);
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    bool ok() const { return !path_.empty(); }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

void write_file(const std::string& name, const std::string& contents)
{
    std::ofstream(name, std::ios::binary) << contents;
}

// Every line up to the end, each read into a text of `max_length`.
std::vector<std::string> read_lines(pc::TextFile& file, std::size_t max_length)
{
    std::vector<std::string> lines;
    std::vector<char> line(max_length);
    while (!file.at_end()) {
        const std::size_t length = file.read_line(line.data(), max_length);
        lines.emplace_back(line.data(), length);
    }
    return lines;
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory.ok()); }
    TemporaryDirectory directory;
};

struct LineCase {
    const char* name;
    std::string contents;
    std::size_t max_length;
    std::vector<std::string> lines;
};

const LineCase line_cases[] = {
    {"CR LF", "one\r\ntwo\r\n", 80, {"one", "two"}},
    {"LF", "one\ntwo\n", 80, {"one", "two"}},
    {"lone CR", "one\rtwo\r", 80, {"one", "two"}},
    {"mixed, and no end on the last line", "one\r\ntwo\nthree\rfour", 80, {"one", "two", "three", "four"}},
    {"empty lines", "\r\n\r\nx\n\n", 80, {"", "", "x", ""}},
    {"LF CR is two line ends", "a\n\rb", 80, {"a", "", "b"}},
    {"a long line is cut and its rest skipped", "0123456789\r\nnext\r\n", 4, {"0123", "next"}},
    {"a line of exactly the maximum", "0123\nnext", 4, {"0123", "next"}},
    {"Ctrl-Z ends the file", "one\r\ntwo\x1A" "three\r\n", 80, {"one", "two"}},
    {"Ctrl-Z after the last line end", "one\r\n\x1A", 80, {"one"}},
    {"bytes of every value", std::string("\x00\xB3\xFF\n", 4), 80, {std::string("\x00\xB3\xFF", 3)}},
    // The file is read a part at a time: what lies across a part's edge.
    {"a CR LF across a part's edge", std::string(16 * 1024 - 1, 'x') + "\r\nnext", 4, {"xxxx", "next"}},
    {"a line across a part's edge", std::string(16 * 1024 - 2, 'x') + "abcd\nnext", 20000,
     {std::string(16 * 1024 - 2, 'x') + "abcd", "next"}},
    {"a line of a megabyte is skipped", std::string(1 << 20, 'x') + "\r\nnext\r\n", 4, {"xxxx", "next"}},
    {"Ctrl-Z in a later part", std::string(40000, 'y') + "\r\nlast\x1A" "more", 4, {"yyyy", "last"}},
};

TEST_F(TextFileTest, LinesEndWithCrLfLfOrCrAndAreCutToTheMaximum)
{
    for (const LineCase& c : line_cases) {
        SCOPED_TRACE(c.name);
        write_file("LINES.TXT", c.contents);
        pc::TextFile file;
        ASSERT_TRUE(file.open("LINES.TXT"));
        EXPECT_EQ(read_lines(file, c.max_length), c.lines);
    }
}

TEST_F(TextFileTest, ReadingPastTheEndGivesEmptyLines)
{
    write_file("ONE.TXT", "only\r\n");
    pc::TextFile file;
    ASSERT_TRUE(file.open("ONE.TXT"));
    char line[16];
    EXPECT_EQ(file.read_line(line, sizeof line), 4u);
    EXPECT_TRUE(file.at_end());
    EXPECT_EQ(file.read_line(line, sizeof line), 0u);
    EXPECT_EQ(file.read_line(line, sizeof line), 0u);
    EXPECT_TRUE(file.at_end());
}

TEST_F(TextFileTest, AnEmptyFileIsAtItsEndAtOnce)
{
    write_file("EMPTY.TXT", "");
    pc::TextFile file;
    ASSERT_TRUE(file.open("EMPTY.TXT"));
    EXPECT_TRUE(file.at_end());
}

TEST_F(TextFileTest, NamesMatchWithoutRegardToCaseAndAnExactMatchWins)
{
    write_file("UPDATE.DUM", "upper\n");
    write_file("Y767Sat.mem", "mixed\n");
    write_file("Other.Dat", "exact other\n");
    write_file("OTHER.DAT", "exact OTHER\n");

    struct NameCase {
        const char* asked;
        const char* first_line;
    };
    const NameCase name_cases[] = {
        {"UPDATE.DUM", "upper"},       {"update.dum", "upper"},       {"Update.Dum", "upper"},
        {"Y767SAT.MEM", "mixed"},      {"Other.Dat", "exact other"},  {"OTHER.DAT", "exact OTHER"},
    };
    for (const NameCase& c : name_cases) {
        SCOPED_TRACE(c.asked);
        pc::TextFile file;
        ASSERT_TRUE(file.open(c.asked));
        EXPECT_EQ(read_lines(file, 80).front(), c.first_line);
    }
}

struct RefusalCase {
    const char* name;
    const char* refusal;
};

// Everything of these names is there but a plain file to read (or nothing
// is), and the open does not wait for a FIFO's writer.
TEST_F(TextFileTest, WhatIsNotAPlainFileHereIsNotOpenedAndTheRefusalSaysWhy)
{
    write_file("THERE.TXT", "x\n");
    std::filesystem::create_directory("SUB");
    write_file("SUB/INSIDE.TXT", "x\n");
    std::filesystem::create_directory("DATA.DAT");
    ASSERT_EQ(::mkfifo("PIPE.TXT", 0600), 0);
    std::filesystem::create_symlink("LOOP.TXT", "LOOP.TXT");
    std::filesystem::create_symlink("GONE.TXT", "DANGLING.TXT");
    std::filesystem::create_symlink("/dev/null", "DEVICE.TXT");
    const std::string here = std::filesystem::current_path().string();

    const RefusalCase cases[] = {
        {"MISSING.TXT", "there is no such file in "},
        {"SUB/INSIDE.TXT", "it is not the name of a file in a directory"},
        {"./THERE.TXT", "it is not the name of a file in a directory"},
        {"", "it is not the name of a file in a directory"},
        {".", "it is not the name of a file in a directory"},
        {"..", "it is not the name of a file in a directory"},
        {"DATA.DAT", "it is a directory"},
        {"pipe.txt", "it is a FIFO (a named pipe), not a file"},
        {"LOOP.TXT", "it is a symbolic link loop"},
        {"DANGLING.TXT", "it is a symbolic link to nothing"},
        {"DEVICE.TXT", "it is a device or a socket, not a file"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc::TextFile file;
        EXPECT_FALSE(file.open(c.name));
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(file.missing(), std::string_view(c.name) == "MISSING.TXT");
        const std::string expected = std::string(c.refusal) + (file.missing() ? here : "");
        EXPECT_EQ(file.refusal(), expected);
        EXPECT_TRUE(file.at_end());
        char line[8];
        EXPECT_EQ(file.read_line(line, sizeof line), 0u);
    }
    pc::TextFile file;
    ASSERT_FALSE(file.open("DATA.DAT"));
    ASSERT_TRUE(file.open("THERE.TXT"));
    EXPECT_EQ(file.refusal(), "");
}

// As a user who may not read the file: the tests run as root, who may
// read anything, so a child process gives its rights up first.
TEST_F(TextFileTest, AFileTheUserMayNotReadIsRefusedAsSuch)
{
    write_file("SECRET.TXT", "x\n");
    ASSERT_EQ(::chmod("SECRET.TXT", 0), 0);
    ASSERT_EQ(::chmod(".", 0755), 0);
    constexpr uid_t nobody = 65534;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        if (::getuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(2);
        pc::TextFile file;
        const bool opened = file.open("SECRET.TXT");
        const std::string said = opened ? "opened" : file.refusal();
        (void)!::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[128];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not give its rights up";
    EXPECT_EQ(said, "you may not read it (permission denied)");
}

TEST_F(TextFileTest, TheMachineHearsOfEachFileThatCouldNotBeReadOnce)
{
    std::filesystem::create_directory("Y767MCH.DAT");
    pc::Machine machine(pc::MachineSetup{});
    pc::TextFile file;
    EXPECT_FALSE(file.open("Y767MCH.DAT"));
    EXPECT_FALSE(file.open("y767mch.dat"));
    EXPECT_FALSE(file.open("Y767SWA.DAT"));
    EXPECT_EQ(machine.unreadable_files(),
              (std::vector<std::string>{"cannot read Y767MCH.DAT: it is a directory.",
                                        "cannot read Y767SWA.DAT: there is no such file in " +
                                            std::filesystem::current_path().string() + "."}));
}

TEST_F(TextFileTest, ANameIsLookedForInTheDirectoryGivenAndOnlyThere)
{
    std::filesystem::create_directory("SUB");
    write_file("SUB/Inside.Txt", "inside\n");
    write_file("HERE.TXT", "here\n");

    pc::TextFile file;
    ASSERT_TRUE(file.open("INSIDE.TXT", "SUB"));
    EXPECT_EQ(read_lines(file, 80).front(), "inside");
    EXPECT_FALSE(file.open("HERE.TXT", "SUB"));
    EXPECT_FALSE(file.open("../HERE.TXT", "SUB"));
    EXPECT_FALSE(file.open("INSIDE.TXT", "MISSING"));
}

TEST_F(TextFileTest, AFailedOpenClosesTheFileOpenBefore)
{
    write_file("FIRST.TXT", "first\n");
    pc::TextFile file;
    ASSERT_TRUE(file.open("FIRST.TXT"));
    EXPECT_FALSE(file.open("MISSING.TXT"));
    EXPECT_FALSE(file.is_open());
    EXPECT_TRUE(file.at_end());
}

}  // namespace
