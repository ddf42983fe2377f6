// Text files in the current directory, read line by line as DOS programs
// read them.
//
// Names match case-insensitively, as on DOS: "update.dum" opens UPDATE.DUM
// or Update.Dum.  Only plain names are opened, in the current directory or
// one the caller names; a name with a directory separator is refused.  Lines end with CR LF, LF or
// a lone CR; a Ctrl-Z (1Ah) byte ends the file.  A line is read into a text
// of a given maximum and the rest of the line is skipped; past the end of
// the file a read gives an empty line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

class TextFile {
public:
    // Whether the file could be opened for reading.
    bool open(std::string_view name, const std::string& directory = ".");
    void close();
    bool is_open() const { return open_; }

    // Copies the next line, at most max_length bytes of it, into `line` and
    // returns its length.
    std::size_t read_line(char* line, std::size_t max_length);
    bool at_end() const { return !open_ || position_ >= contents_.size(); }

private:
    std::string contents_;  // up to, not including, a Ctrl-Z
    std::size_t position_ = 0;
    bool open_ = false;
};

}  // namespace pc
