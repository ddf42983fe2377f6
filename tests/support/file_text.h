// Whole files and their lines, for the tests of programs that write text
// files with CR LF line ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

std::string contents_of(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
// The lines of a text whose lines end with CR LF, without their ends.
std::vector<std::string> crlf_lines(const std::string& text);
// Lines one after another, each ended with LF: a list of diagnostic lines
// as they appear on stderr.
std::string joined_lines(const std::vector<std::string>& lines);

}  // namespace test
