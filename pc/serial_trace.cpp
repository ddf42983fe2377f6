#include "pc/serial_trace.h"

#include <cerrno>
#include <cstring>

namespace pc {

SerialTrace::SerialTrace(const std::string& path) : file_(std::fopen(path.c_str(), "w"))
{
    if (file_)
        std::fputs("      time s  port  dir  hex  chr\n", file_);
    else
        problem_ = "KOVA_TRACE: cannot write " + path + ": " + std::strerror(errno) + "; nothing was traced.";
}

SerialTrace::~SerialTrace()
{
    if (file_) std::fclose(file_);
}

void SerialTrace::record(std::int64_t time_us, const char* port, bool outgoing, std::uint8_t byte)
{
    if (!file_) return;
    const char shown = byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    std::fprintf(file_, "%5lld.%06lld  %s  %s   %02X    %c\n", static_cast<long long>(time_us / 1'000'000),
                 static_cast<long long>(time_us % 1'000'000), port, outgoing ? "out" : "in ", byte, shown);
    std::fflush(file_);
}

}  // namespace pc
