// Text files in the current directory or one named, read as DOS programs
// read them: the three line ends, cut lines, Ctrl-Z, names without regard to
// case, and what cannot be opened.  Each test runs in a fresh temporary directory.
#include "pc/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    char line[256];
    while (!file.at_end()) {
        const std::size_t length = file.read_line(line, max_length);
        lines.emplace_back(line, length);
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

TEST_F(TextFileTest, WhatIsNotAPlainFileHereIsNotOpened)
{
    write_file("THERE.TXT", "x\n");
    std::filesystem::create_directory("SUB");
    write_file("SUB/INSIDE.TXT", "x\n");
    std::filesystem::create_directory("DATA.DAT");
    ASSERT_EQ(::mkfifo("PIPE.TXT", 0600), 0);

    for (const char* name : {"MISSING.TXT", "SUB/INSIDE.TXT", "./THERE.TXT", "", ".", "..", "DATA.DAT", "PIPE.TXT"}) {
        SCOPED_TRACE(name);
        pc::TextFile file;
        EXPECT_FALSE(file.open(name));
        EXPECT_FALSE(file.is_open());
        EXPECT_TRUE(file.at_end());
        char line[8];
        EXPECT_EQ(file.read_line(line, sizeof line), 0u);
    }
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
