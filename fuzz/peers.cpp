// The simulated peers on any bytes: the radio and the TNC each hear every
// byte of the input, as a client program on their line could send it, and
// the TNC is woken whenever it wants to speak unasked (traffic on the air,
// every second on average here).
//
// Input: pairs of a gap in milliseconds and the byte heard after it.
//
// A peer's line carries one byte at a time: every byte it sends starts no
// earlier than it was asked for, and no earlier than the byte before it
// has left.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "sim/ft767.h"
#include "sim/tnc.h"

namespace {

class Line {
public:
    explicit Line(std::int64_t byte_time_us) : byte_time_us_(byte_time_us) {}

    void carry(const std::vector<sim::TimedByte>& bytes, std::int64_t asked_us)
    {
        for (const sim::TimedByte& b : bytes) {
            if (b.start_us < asked_us) fuzz::broken("a peer answered before it was asked");
            if (b.start_us < free_us_) fuzz::broken("a peer sent a byte while the one before was still on the line");
            free_us_ = b.start_us + byte_time_us_;
        }
    }

private:
    std::int64_t byte_time_us_;
    std::int64_t free_us_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Reader reader(data, size);
    sim::Ft767 radio;
    sim::Tnc tnc({.traffic_interval_us = 1'000'000});
    Line radio_line(sim::byte_time_us), tnc_line(sim::tnc_byte_time_us);
    std::int64_t now_us = 0;
    tnc.set_computer_ready(true, now_us);
    while (!reader.at_end()) {
        now_us += reader.next() * std::int64_t{1000};
        while (const auto wake_us = tnc.next_wake_us()) {
            if (*wake_us > now_us) break;
            tnc_line.carry(tnc.wake(*wake_us), *wake_us);
        }
        const std::uint8_t byte = reader.next();
        radio_line.carry(radio.hear(byte, now_us), now_us);
        tnc_line.carry(tnc.hear(byte, now_us), now_us);
    }
    return 0;
}
