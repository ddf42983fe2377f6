#include "pc/serial_trace.h"

#include <cerrno>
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
    : file_(std::fopen(path.c_str(), "a")), path_(path)
{
    if (!file_) {
        problem_ = "KOVA_TRACE: cannot write " + path + ": " + std::strerror(errno) + "; nothing was traced.";
        return;
    }
    write("# " + trace_time(wall_time_us) + "  " + printable(heading) + "\n" + captions);
}

SerialTrace::~SerialTrace()
{
    if (file_) std::fclose(file_);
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
    if (file_) write(trace_time(wall_time_us) + "  " + rest + "\n");
}

void SerialTrace::write(const std::string& text)
{
    // Each line is handed on at once, so the trace is whole up to the moment
    // the program ends, whatever way; a failed write ends the trace.
    if (std::fputs(text.c_str(), file_) >= 0 && std::fflush(file_) == 0) return;
    problem_ = "KOVA_TRACE: cannot write " + path_ + ": " + std::strerror(errno) + "; the trace stops there.";
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace pc
