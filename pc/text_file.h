// Text files in the current directory, read line by line as DOS programs
// read them.
//
// Names match case-insensitively, as on DOS: "update.dum" opens UPDATE.DUM
// or Update.Dum.  Only plain names are opened, in the current directory or
// one the caller names; a name with a directory separator is refused.  Lines end with CR LF, LF or
// a lone CR; a Ctrl-Z (1Ah) byte ends the file.  A line is read into a text
// of a given maximum and the rest of the line is skipped; past the end of
// the file a read gives an empty line.
//
// Only a plain file is opened, and the open never waits: a FIFO, a
// directory or a device of that name is refused as a file that is not
// there.  The file is read as the lines are asked for, through a small
// buffer, so a huge file costs no more memory or time than the lines read
// of it.  Why an open failed is kept for the user (refusal()); while a
// machine runs, it hears of each refusal too, to tell the user after the
// run (pc/machine.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

class TextFile {
public:
    TextFile() = default;
    ~TextFile() { close(); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Whether the file could be opened for reading.
    bool open(std::string_view name, const std::string& directory = ".");
    void close();
    bool is_open() const { return fd_ >= 0; }
    // Why the last open failed, in a few words ("it is a directory");
    // empty after an open that succeeded.
    const std::string& refusal() const { return refusal_; }
    // Whether it failed because no entry of that name is there at all.
    bool missing() const { return missing_; }

    // Copies the next line, at most max_length bytes of it, into `line` and
    // returns its length.
    std::size_t read_line(char* line, std::size_t max_length);
    bool at_end() { return !fill(); }

private:
    // Makes at least one byte of the file wait in the buffer; false at its
    // end (the last byte, a Ctrl-Z, or a read that failed).
    bool fill();
    void refuse(std::string_view name, std::string reason);

    int fd_ = -1;
    bool ended_ = false;
    std::array<char, 16 * 1024> buffer_{};
    std::size_t start_ = 0, end_ = 0;  // the bytes read and not yet taken
    std::string name_;
    std::string refusal_;
    bool missing_ = false;
};

}  // namespace pc
