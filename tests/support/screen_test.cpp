#include "tests/support/screen_test.h"

#include "modules/kovacomm.h"
#include "modules/kovainst.h"

namespace test {

std::vector<int> reply_lengths_asked(const std::vector<WireByte>& wire)
{
    std::vector<std::int64_t> times;
    std::vector<std::uint8_t> bytes;
    for (const WireByte& b : wire)
        if (b.outgoing) {
            times.push_back(b.time_us);
            bytes.push_back(b.value);
        }
    std::vector<int> lengths;
    for (std::size_t i = 0; i + 10 <= bytes.size(); i += 5) {
        if (bytes[i + 4] != 0x0B) continue;  // a command, not its acknowledge
        const std::int64_t wait_us = times[i + 5] - times[i + 4] - 20'000;
        lengths.push_back(wait_us % 15'000 == 0 ? static_cast<int>(wait_us / 15'000) : -1);
    }
    return lengths;
}

ScreenTest::ScreenTest(PcOptions options) : pc(std::move(options))
{
    RADIOPORT = 1;
    RCOMBASE = 0x3F8;
    RCOMVEC = 0x0C;
    RIRQM = 0x10;
    SETUPSERIALPORT(RADIORATE, RADIOPORT, 0x0C, 0x3F8, RIRQM, 'R');
    TITLEPANEL();
    CATACTIVE();
    CATINACTIVE();
    pc.clear_wire();
}

ScreenTest::~ScreenTest()
{
    COMMEXITPROC();
}

}  // namespace test
