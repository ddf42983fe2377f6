#include "pc/text_file.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace pc {
namespace {

// The name of the entry in `directory` that matches `name` ignoring case; an
// exact match wins over the others.
std::string find_entry(const std::string& directory, const std::string& name)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (name == entry->d_name) return name;
        if (found.empty() && ::strcasecmp(name.c_str(), entry->d_name) == 0) found = entry->d_name;
    }
    return found;
}

}  // namespace

bool TextFile::open(std::string_view name, const std::string& directory)
{
    close();
    const std::string wanted(name);
    if (wanted.empty() || wanted.find('/') != std::string::npos || wanted == "." || wanted == "..") return false;
    const std::string entry = find_entry(directory, wanted);
    if (entry.empty()) return false;
    const std::string path = directory + "/" + entry;
    // Only a plain file: a directory of that name would fail on reading, and
    // opening a FIFO would block until somebody writes to it.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    try {
        contents_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The stream buffer reports a read error by throwing, not through the stream's state.
        contents_.clear();
        return false;
    }
    if (const auto eof_mark = contents_.find('\x1A'); eof_mark != std::string::npos) contents_.resize(eof_mark);
    position_ = 0;
    open_ = true;
    return true;
}

void TextFile::close()
{
    contents_.clear();
    position_ = 0;
    open_ = false;
}

std::size_t TextFile::read_line(char* line, std::size_t max_length)
{
    if (at_end()) return 0;
    const std::size_t end = contents_.find_first_of("\r\n", position_);
    const std::size_t line_end = end == std::string::npos ? contents_.size() : end;
    const std::size_t length = std::min(max_length, line_end - position_);
    contents_.copy(line, length, position_);
    position_ = line_end;
    if (position_ < contents_.size() && contents_[position_] == '\r') ++position_;
    if (position_ < contents_.size() && contents_[position_] == '\n') ++position_;
    return length;
}

}  // namespace pc
