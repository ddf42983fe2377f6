#include "pc/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "pc/machine.h"

namespace pc {
namespace {

constexpr char end_of_file_mark = '\x1A';

// The name of the entry in `directory` that matches `name` ignoring case; an
// exact match wins over the others.  Empty when there is none; `error` is
// then set when the directory itself could not be read.
std::string find_entry(const std::string& directory, const std::string& name, int& error)
{
    error = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir) {
        error = errno;
        return {};
    }
    std::string found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (name == entry->d_name) return name;
        if (found.empty() && ::strcasecmp(name.c_str(), entry->d_name) == 0) found = entry->d_name;
    }
    return found;
}

std::string shown_directory(const std::string& directory)
{
    std::error_code error;
    std::string shown = std::filesystem::absolute(directory, error).lexically_normal().string();
    if (error) return directory;
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return shown;
}

// What a name that is there but cannot be opened as a file is.
std::string kind_of(const struct stat& status)
{
    if (S_ISDIR(status.st_mode)) return "it is a directory";
    if (S_ISFIFO(status.st_mode)) return "it is a FIFO (a named pipe), not a file";
    return "it is a device or a socket, not a file";
}

std::string open_failure(int error)
{
    switch (error) {
    case ENOENT: return "it is a symbolic link to nothing";
    case ELOOP: return "it is a symbolic link loop";
    case EACCES: return "you may not read it (permission denied)";
    default: return std::string("it cannot be opened: ") + std::strerror(error);
    }
}

}  // namespace

bool TextFile::open(std::string_view name, const std::string& directory)
{
    close();
    refusal_.clear();
    missing_ = false;
    const std::string wanted(name);
    if (wanted.empty() || wanted.find('/') != std::string::npos || wanted == "." || wanted == "..") {
        refuse(wanted, "it is not the name of a file in a directory");
        return false;
    }
    int error = 0;
    const std::string entry = find_entry(directory, wanted, error);
    if (entry.empty()) {
        missing_ = error == 0;
        refuse(wanted, error ? "its directory cannot be read: " + std::string(std::strerror(error))
                             : "there is no such file in " + shown_directory(directory));
        return false;
    }
    // Without waiting: opening a FIFO for reading would wait for a writer.
    // Only a plain file is kept open.
    const std::string path = directory + "/" + entry;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        refuse(entry, open_failure(errno));
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int fstat_error = errno;
        ::close(fd);
        refuse(entry, S_ISREG(status.st_mode) ? open_failure(fstat_error) : kind_of(status));
        return false;
    }
    fd_ = fd;
    name_ = entry;
    return true;
}

void TextFile::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ended_ = false;
    start_ = end_ = 0;
}

void TextFile::refuse(std::string_view name, std::string reason)
{
    refusal_ = std::move(reason);
    if (Machine* machine = Machine::running()) machine->note_unreadable_file(name, refusal_);
}

bool TextFile::fill()
{
    if (start_ < end_) return true;
    if (fd_ < 0 || ended_) return false;
    start_ = end_ = 0;
    ssize_t n = 0;
    do {
        n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // A file that fails while it is read ends there, as one that is shorter would.
        if (n < 0)
            if (Machine* machine = Machine::running())
                machine->note_unreadable_file(name_, std::string("it could not be read to its end: ") + std::strerror(errno));
        ended_ = true;
        return false;
    }
    end_ = static_cast<std::size_t>(n);
    if (const auto mark = std::find(buffer_.begin(), buffer_.begin() + n, end_of_file_mark); mark != buffer_.begin() + n) {
        end_ = static_cast<std::size_t>(mark - buffer_.begin());
        ended_ = true;
    }
    return start_ < end_;
}

std::size_t TextFile::read_line(char* line, std::size_t max_length)
{
    std::size_t length = 0;
    while (fill()) {
        const char* const first = buffer_.data() + start_;
        const char* const last = buffer_.data() + end_;
        const char* const line_end = std::find_if(first, last, [](char c) { return c == '\r' || c == '\n'; });
        const std::size_t taken = std::min(max_length - length, static_cast<std::size_t>(line_end - first));
        std::copy(first, first + taken, line + length);
        length += taken;
        start_ = static_cast<std::size_t>(line_end - buffer_.data());
        if (line_end == last) continue;  // the rest of the line is in the next part of the file
        ++start_;
        if (*line_end == '\r' && fill() && buffer_[start_] == '\n') ++start_;
        return length;
    }
    return length;
}

}  // namespace pc
