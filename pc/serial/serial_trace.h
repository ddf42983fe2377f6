// The serial trace (KOVA_TRACE): every byte on either port and what
// happened to the devices behind them, one line each, with the wall-clock
// time (local, to the millisecond), for a person to read.  Each run appends
// a header line (when it started, the program, its arguments and the host
// settings in effect) and the column captions:
//
//     # 2026-12-24 06:12:03.101  kova /pst  KOVA_COM1=/dev/ttyUSB0 KOVA_COM2=sim:tnc ...
//                        time  port  dir  hex  chr
//     2026-12-24 06:12:03.102  COM1  ---  opened /dev/ttyUSB0
//     2026-12-24 06:12:03.105  COM1  out   00    .
//     2026-12-24 06:12:03.330  COM1  in    41    A
//     2026-12-24 06:14:41.017  COM1  ---  went away: Input/output error
//
// A device's events ("---") are its opening, its refusal (with the reason)
// and its going away.  A file that cannot be opened, or a write that fails
// (a full disk), ends the trace there; problem() says so, for the operator
// after the run.  Neither the open nor a write ever waits: a FIFO that
// nothing reads is a file that cannot be written, and one whose reader
// falls behind ends the trace as a full disk does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class SerialTrace {
public:
    // Opens the file for appending and writes the run's header, stamped
    // `wall_time_us` (microseconds since the Unix epoch), with `heading`.
    SerialTrace(const std::string& path, std::string_view heading, std::int64_t wall_time_us);
    ~SerialTrace();
    SerialTrace(const SerialTrace&) = delete;
    SerialTrace& operator=(const SerialTrace&) = delete;

    void record(std::int64_t wall_time_us, const char* port, bool outgoing, std::uint8_t byte);
    void record_event(std::int64_t wall_time_us, const char* port, std::string_view event);
    // Why the trace is missing or incomplete; empty while all is written.
    const std::string& problem() const { return problem_; }

private:
    void write_line(std::int64_t wall_time_us, const std::string& rest);
    void write(const std::string& text);
    void stop(int error);

    int fd_ = -1;
    std::string path_;
    std::string problem_;
};

// A wall-clock time as the trace shows it: local time, "2026-12-24 06:12:03.123".
std::string trace_time(std::int64_t wall_time_us);

}  // namespace pc
