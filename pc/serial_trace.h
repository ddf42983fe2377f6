// The serial trace (KOVA_TRACE): every byte on either port, with its time,
// port and direction, one line a byte, for a person to read:
//
//       time s  port  dir  hex  chr
//     0.105231  COM1  out   00    .
//     0.330874  COM1  in    41    A
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

class SerialTrace {
public:
    // Opens (truncates) the file; ok() tells whether that worked.
    explicit SerialTrace(const std::string& path);
    ~SerialTrace();
    SerialTrace(const SerialTrace&) = delete;
    SerialTrace& operator=(const SerialTrace&) = delete;

    bool ok() const { return file_ != nullptr; }
    // Why the file could not be opened, for the operator.
    const std::string& problem() const { return problem_; }
    void record(std::int64_t time_us, const char* port, bool outgoing, std::uint8_t byte);

private:
    std::FILE* file_;
    std::string problem_;
};

}  // namespace pc
