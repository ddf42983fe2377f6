// The in-process line to a simulated peer: bytes take the byte time of the
// speed and framing the controller is set to, both ways and on either port;
// the peer is woken when it wants to speak unasked; DTR tells it the
// computer side is there.
#include "pc/serial/serial_sim_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "sim/tnc.h"

namespace {

using Heard = std::pair<std::uint8_t, std::int64_t>;  // byte, time

// A peer that answers each byte with the next value 1 ms later and says
// 'w' whenever it is woken, then wants to be woken again `wake_every_us`
// later.
class EchoPeer final : public sim::Peer {
public:
    const sim::LineSettings& own_line() const override { return own_; }
    void set_line(const sim::LineSettings& line) override { line_ = line; }
    void set_computer_ready(bool ready, std::int64_t time_us) override { ready_changes.emplace_back(ready, time_us); }
    std::vector<sim::TimedByte> hear(std::uint8_t byte, std::int64_t time_us) override
    {
        heard.emplace_back(byte, time_us);
        return {{time_us + 1000, static_cast<std::uint8_t>(byte + 1)}};
    }
    std::optional<std::int64_t> next_wake_us() const override { return wake_at; }
    std::vector<sim::TimedByte> wake(std::int64_t time_us) override
    {
        wakes.push_back(time_us);
        wake_at = wake_every_us ? std::optional(*wake_at + *wake_every_us) : std::nullopt;
        return {{time_us, 'w'}};
    }

    sim::LineSettings own_ = sim::tnc_line;
    sim::LineSettings line_{};
    std::vector<Heard> heard;
    std::vector<std::pair<bool, std::int64_t>> ready_changes;
    std::vector<std::int64_t> wakes;
    std::optional<std::int64_t> wake_at;
    std::optional<std::int64_t> wake_every_us;
};

struct LineCase {
    const char* name;
    std::size_t port;  // 0: COM1, 1: COM2
    std::uint8_t divisor, lcr;
    std::int64_t byte_time_us;
};

const LineCase line_cases[] = {
    {"the radio's 4800 8N2 on COM1: 11 bits", 0, 24, 0x07, 2291},
    {"the TNC's 1200 8N1 on COM2: 10 bits", 1, 96, 0x03, 8333},
    {"1200 7E1 on COM1: 10 bits", 0, 96, 0x1A, 8333},
    {"9600 8N2 on COM2: 11 bits", 1, 12, 0x07, 1145},
};

class SimulatedLineTest : public ::testing::Test {
protected:
    // A machine with the peer behind the port of `port`, its controller set
    // to `divisor` and `lcr`, with DTR and OUT2 up.
    void start(std::size_t port, std::uint8_t divisor, std::uint8_t lcr)
    {
        auto owned = std::make_unique<EchoPeer>();
        peer = owned.get();
        pc::MachineSetup setup;
        setup.serial[port] = std::make_unique<pc::SimulatedLine>(std::move(owned));
        machine.reset();
        machine = std::make_unique<pc::Machine>(std::move(setup));
        base = port == 0 ? pc::Machine::com1_base : pc::Machine::com2_base;
        out(3, 0x80);
        out(0, divisor);
        out(1, 0);
        out(3, lcr);
        out(4, pc::Uart8250::mcr_dtr | pc::Uart8250::mcr_out2);
        machine->com[port]->set_observer([this](bool outgoing, std::uint8_t byte) {
            if (!outgoing) arrived.emplace_back(byte, machine->now_us());
        });
    }
    void out(std::uint16_t offset, std::uint8_t value) { machine->ports.out(static_cast<std::uint16_t>(base + offset), value); }

    std::unique_ptr<pc::Machine> machine;
    EchoPeer* peer = nullptr;
    std::uint16_t base = 0;
    std::vector<Heard> arrived;
};

TEST_F(SimulatedLineTest, BytesTakeTheByteTimeOfTheLinesOwnSpeedAndFraming)
{
    for (const LineCase& c : line_cases) {
        SCOPED_TRACE(c.name);
        arrived.clear();
        start(c.port, c.divisor, c.lcr);
        const std::int64_t t0 = machine->now_us();
        out(0, 'a');
        out(0, 'b');  // back to back: queues behind the first
        machine->delay_ms(100);
        const std::int64_t bt = c.byte_time_us;
        EXPECT_EQ(peer->heard, (std::vector<Heard>{{'a', t0 + bt}, {'b', t0 + 2 * bt}}));
        EXPECT_EQ(arrived, (std::vector<Heard>{{'b', t0 + bt + 1000 + bt}, {'c', t0 + 2 * bt + 1000 + bt}}));
    }
}

TEST_F(SimulatedLineTest, ThePeerIsWokenWhenItWantsToSpeakAndNotForAWakeItMoved)
{
    start(1, 96, 0x03);
    peer->wake_at = 5'000;
    peer->wake_every_us = 20'000;
    out(4, pc::Uart8250::mcr_out2);  // the line asks the peer when DTR changes
    out(4, pc::Uart8250::mcr_dtr | pc::Uart8250::mcr_out2);
    machine->delay_ms(50);
    EXPECT_EQ(peer->wakes, (std::vector<std::int64_t>{5'000, 25'000, 45'000}));
    ASSERT_FALSE(arrived.empty());
    EXPECT_EQ(arrived.front(), Heard('w', 5'000 + 8'333));

    peer->wake_at = 200'000;  // moved later: the wake due at 65 ms finds nothing
    peer->wake_every_us.reset();
    out(0, 'z');  // and after each byte it hears
    machine->delay_ms(300);
    EXPECT_EQ(peer->wakes, (std::vector<std::int64_t>{5'000, 25'000, 45'000, 200'000}));
}

TEST_F(SimulatedLineTest, DtrTellsThePeerTheComputerSideIsThere)
{
    start(0, 24, 0x07);
    EXPECT_EQ(peer->line_, (sim::LineSettings{4800, 8, 'N', 2}));
    machine->delay_ms(10);
    out(4, pc::Uart8250::mcr_out2);  // DTR drops
    out(4, pc::Uart8250::mcr_out2);  // no change: nothing to tell
    EXPECT_EQ(peer->ready_changes, (std::vector<std::pair<bool, std::int64_t>>{{true, 0}, {false, 10'000}}));
}

}  // namespace
