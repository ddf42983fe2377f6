#include "pc/serial/serial_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace pc {
namespace {

constexpr const char* captions = "                   time  port  dir  hex  chr\n";

// What the trace shows of a text it did not write itself: no control codes.
std::string printable(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
    return shown;
}

// Why a write failed, in words: a FIFO's reader that falls behind leaves
// the (non-blocking) write nowhere to go.
std::string write_failure(int error)
{
    return error == EAGAIN ? "its reader does not keep up" : std::strerror(error);
}

}  // namespace

std::string trace_time(std::int64_t wall_time_us)
{
    const time_t seconds = static_cast<time_t>(wall_time_us / 1'000'000);
    tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(wall_time_us / 1000 % 1000));
    return text;
}

SerialTrace::SerialTrace(const std::string& path, std::string_view heading, std::int64_t wall_time_us)
    : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666)), path_(path)
{
    if (fd_ < 0) {
        const int error = errno;
        struct stat status {};
        const bool fifo = ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
        const std::string why = error == ENXIO && fifo ? "it is a FIFO that nothing reads" : std::strerror(error);
        problem_ = "KOVA_TRACE: cannot write " + path + ": " + why + "; nothing was traced.";
        return;
    }
    // A terminal (the program's own, most likely) would have the trace
    // written over the screen.
    if (::isatty(fd_)) {
        ::close(fd_);
        fd_ = -1;
        problem_ = "KOVA_TRACE: will not write " + path + ": it is a terminal, where the trace would run over the screen; nothing was traced.";
        return;
    }
    write("# " + trace_time(wall_time_us) + "  " + printable(heading) + "\n" + captions);
}

SerialTrace::~SerialTrace()
{
    if (fd_ >= 0) ::close(fd_);
}

void SerialTrace::record(std::int64_t wall_time_us, const char* port, bool outgoing, std::uint8_t byte)
{
    char rest[40];
    const char shown = byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    std::snprintf(rest, sizeof rest, "%s  %s   %02X    %c", port, outgoing ? "out" : "in ", byte, shown);
    write_line(wall_time_us, rest);
}

void SerialTrace::record_event(std::int64_t wall_time_us, const char* port, std::string_view event)
{
    write_line(wall_time_us, std::string(port) + "  ---  " + printable(event));
}

void SerialTrace::write_line(std::int64_t wall_time_us, const std::string& rest)
{
    if (fd_ >= 0) write(trace_time(wall_time_us) + "  " + rest + "\n");
}

void SerialTrace::write(const std::string& text)
{
    // Each line is handed on at once, so the trace is whole up to the moment
    // the program ends, whatever way; a failed write ends the trace.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            stop(n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void SerialTrace::stop(int error)
{
    problem_ = "KOVA_TRACE: cannot write " + path_ + ": " + write_failure(error) + "; the trace stops there.";
    ::close(fd_);
    fd_ = -1;
}

}  // namespace pc
