// The serial controller: what its register writes tell the backend (line
// settings, modem lines, bytes to send) and how a received byte shows in its
// registers and on its interrupt line.
#include "pc/hardware/uart8250.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the serial controller from both ends: port reads and writes on the program's side, and a
// recording backend on the device's side. Register writes travel through the controller and show
// up in the record as activations, line settings, modem lines and bytes sent. A byte put on the
// line travels the other way, into the data and status registers and, when it is let through, to
// the interrupt callback that counts. Offsets 0 and 1 carry two registers each, so what a write
// there means depends on the DLAB bit set in LCR beforehand.
constexpr std::uint16_t rbr = 0, ier = 1, iir = 2, lcr = 3, mcr = 4, lsr = 5;
constexpr std::uint16_t dll = 0, dlm = 1;

// Keeps what the controller told it; `arrive` puts a byte on the line.
class RecordingBackend final : public pc::SerialBackend {
public:
    // Lives outside the backend because the controller takes ownership of the backend. The test
    // keeps the record and can read it without reaching into the controller.
    struct Record {
        int activations = 0;
        std::vector<std::uint8_t> sent;
        std::vector<pc::LineSettings> lines;
        std::vector<std::pair<bool, bool>> modem;  // (DTR, RTS)
        std::vector<std::string> sending;          // "look", "send" as they came
    };

    explicit RecordingBackend(Record& record) : record_(record) {}

    void activate() override { ++record_.activations; }
    void look_for_device() override { record_.sending.emplace_back("look"); }
    void transmit(std::uint8_t byte) override
    {
        record_.sent.push_back(byte);
        record_.sending.emplace_back("send");
    }
    void set_line(const pc::LineSettings& line) override { record_.lines.push_back(line); }
    void set_modem_control(bool dtr, bool rts) override { record_.modem.emplace_back(dtr, rts); }

    void arrive(std::uint8_t byte) const { received(byte); }

private:
    Record& record_;
};

class UartTest : public ::testing::Test {
protected:
    UartTest()
    {
        // The plain pointer is taken before the move, which hands over ownership but leaves the
        // object where it is. It stays good as long as `uart` lives. `told` is declared before
        // `uart`, so it is destroyed after it and the backend's reference never outlives the
        // record.
        auto backend = std::make_unique<RecordingBackend>(told);
        line = backend.get();
        uart = std::make_unique<pc::Uart8250>(std::move(backend), [this] { ++irqs; });
    }

    // What the system's port set-up writes: divisor, 8N2, DTR + RTS + OUT2,
    // leftovers read away, received-data interrupt on.
    void open_like_the_radio_port()
    {
        uart->write(ier, 0);
        // DLAB must be set before the divisor bytes and cleared before the last write: while it is
        // set, offset 1 is the high divisor byte, and the 1 meant for IER would land there. The
        // interrupt is enabled last, after the leftovers are read, since a byte still waiting
        // would raise it at once.
        uart->write(lcr, static_cast<std::uint8_t>(uart->read(lcr) | pc::Uart8250::lcr_dlab));
        uart->write(dll, 24);
        uart->write(dlm, 0);
        uart->write(lcr, 0x07);
        uart->write(mcr, 0x0B);
        uart->read(rbr);
        uart->read(lsr);
        uart->write(ier, 1);
    }

    RecordingBackend::Record told;
    RecordingBackend* line = nullptr;
    int irqs = 0;
    std::unique_ptr<pc::Uart8250> uart;
};

TEST_F(UartTest, TheDivisorLatchIsReachedWithDlab)
{
    uart->write(ier, 0x01);
    uart->write(lcr, 0x80);
    uart->write(dll, 0x80);
    uart->write(dlm, 0x01);
    EXPECT_EQ(uart->read(dll), 0x80);
    EXPECT_EQ(uart->read(dlm), 0x01);
    EXPECT_TRUE(told.sent.empty()) << "a write to DLL is not a byte to send";

    uart->write(lcr, 0x03);
    EXPECT_EQ(uart->read(ier), 0x01) << "without DLAB, offset 1 is IER again";
    // High byte 0x01 and low byte 0x80 join to 0x180, that is 384.
    EXPECT_EQ(uart->line().divisor, 0x180);
}

TEST_F(UartTest, TheBackendIsToldTheLineWhenDlabIsCleared)
{
    uart->write(lcr, 0x80);
    uart->write(dll, 24);
    uart->write(dlm, 0);
    EXPECT_TRUE(told.lines.empty()) << "nothing while the divisor is being written";

    // The divisor arrives in two separate writes, so between them it may be half old and half new.
    // Clearing DLAB marks it as complete, and the backend gets one report: 115200 / 24 = 4800
    // baud, with 0x07 giving 8 data bits and 2 stop bits.
    uart->write(lcr, 0x07);
    ASSERT_EQ(told.lines.size(), 1u);
    const pc::LineSettings settings = told.lines[0];
    EXPECT_EQ(settings.divisor, 24);
    EXPECT_EQ(settings.baud(), 4800);
    EXPECT_EQ(settings.data_bits(), 8);
    EXPECT_EQ(settings.stop_bits(), 2);
    EXPECT_EQ(settings.parity(), 'N');

    uart->write(lcr, 0x07);  // no parity or'ed in: nothing new
    EXPECT_EQ(told.lines.size(), 1u);
    // Bit 2 goes from 1 to 0, so the stop bits drop from two to one. The divisor is still 24, but
    // a change in either part of the settings is reported.
    uart->write(lcr, 0x03);  // LCR changed without DLAB
    ASSERT_EQ(told.lines.size(), 2u);
    EXPECT_EQ(told.lines[1].stop_bits(), 1);
}

struct LineCase {
    int divisor;
    std::uint8_t lcr;
    int baud, data_bits, stop_bits;
    char parity;
};

// The rate is 115200 over the divisor: 12 gives 9600. In LCR, bits 0-1 hold the data bits less
// five, bit 2 asks for the second stop bit, bit 3 turns parity on, and bits 4 and 5 choose its
// kind. So 0x1A, binary 011010, is 7 data bits, 1 stop bit, even parity; 0x29, binary 101001, is 6
// data bits, 1 stop bit, mark.
const LineCase line_cases[] = {
    {24, 0x07, 4800, 8, 2, 'N'},  {96, 0x03, 1200, 8, 1, 'N'}, {12, 0x1A, 9600, 7, 1, 'E'},
    {1, 0x0C, 115200, 5, 2, 'O'}, {384, 0x29, 300, 6, 1, 'M'}, {48, 0x3B, 2400, 8, 1, 'S'},
};

TEST(LineSettings, DivisorAndLineControlDecode)
{
    for (const LineCase& c : line_cases) {
        SCOPED_TRACE(testing::Message() << "divisor " << c.divisor << ", LCR " << std::hex << int{c.lcr});
        const pc::LineSettings settings{c.divisor, c.lcr};
        EXPECT_EQ(settings.baud(), c.baud);
        EXPECT_EQ(settings.data_bits(), c.data_bits);
        EXPECT_EQ(settings.stop_bits(), c.stop_bits);
        EXPECT_EQ(settings.parity(), c.parity);
    }
}

// What a controller that was never written answers, register by register:
// the chip's reset values, from the model alone.
const std::uint8_t untouched_registers[pc::Uart8250::register_count] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x60, 0x00, 0x00};

TEST_F(UartTest, ReadsOfAnUntouchedControllerLeaveTheBackendAlone)
{
    // The control program's test mode flushes the radio port it never set up.
    for (std::uint16_t offset = 0; offset < pc::Uart8250::register_count; ++offset) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        // At offset 2 the 0x01 says that no interrupt is pending, and at offset 5 the 0x60 says
        // that the transmitter is empty, so a program that polls before any set-up finds an idle
        // port.
        EXPECT_EQ(uart->read(offset), untouched_registers[offset]);
    }
    EXPECT_EQ(told.activations, 0);
    EXPECT_FALSE(uart->activated());
    EXPECT_TRUE(told.modem.empty() && told.lines.empty() && told.sent.empty());
}

TEST_F(UartTest, TheFirstWriteActivatesTheBackendOnceAndMcrDrivesDtrAndRts)
{
    uart->read(lsr);
    // The write leaves IER at the 0 it already held: it is the act of writing that activates, not
    // a change of value. The LSR read just before does not count.
    uart->write(ier, 0);
    EXPECT_EQ(told.activations, 1);
    EXPECT_TRUE(uart->activated());
    ASSERT_EQ(told.modem.size(), 1u);
    EXPECT_EQ(told.modem[0], std::make_pair(false, false)) << "at activation, what MCR says";

    uart->write(mcr, 0x0B);
    uart->write(mcr, 0x0B);  // unchanged: nothing new
    uart->write(mcr, 0x09);  // RTS drops
    uart->write(mcr, 0x01);  // only OUT2 changes: nothing new
    uart->write(mcr, 0x00);
    uart->read(rbr);
    // Five MCR writes leave three records after the one from activation, because only a change in
    // DTR or RTS is passed on.
    EXPECT_EQ(told.modem, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}, {true, false}, {false, false}}));
    EXPECT_EQ(told.activations, 1);
}

TEST_F(UartTest, ThrGoesToTheBackendEachByteAfterTheDeviceIsLookedFor)
{
    open_like_the_radio_port();
    EXPECT_TRUE(told.sending.empty()) << "the set-up sends nothing and so looks for nothing";
    uart->set_observer([this](bool, std::uint8_t) { told.sending.emplace_back("trace"); });
    const std::vector<std::uint8_t> bytes{0x00, 0x0B, 0xFF};
    // With DLAB clear, offset 0 is the receive buffer when read and the byte to send when written,
    // hence the name `rbr` in a write.
    for (std::uint8_t b : bytes) uart->write(rbr, b);
    EXPECT_EQ(told.sent, bytes);
    EXPECT_EQ(told.sending, (std::vector<std::string>{"look", "trace", "send", "look", "trace", "send", "look", "trace", "send"}))
        << "a device back in place hears the byte, and the trace tells of its opening first";
    // The transmitter reads as empty straight after three writes in a row, so a program that polls
    // this bit before each byte is not held up.
    EXPECT_EQ(uart->read(lsr) & pc::Uart8250::lsr_transmitter_empty, pc::Uart8250::lsr_transmitter_empty);
}

struct IrqCase {
    std::uint8_t ier, mcr;
    bool raises;
    std::uint8_t iir;  // the chip's own view: OUT2 only gates its output
};

const IrqCase irq_cases[] = {
    {0x01, 0x0B, true, 0x04}, {0x01, 0x08, true, 0x04},  // received data enabled, OUT2 set
    {0x00, 0x0B, false, 0x01},                           // no received-data interrupt
    {0x01, 0x03, false, 0x04},                           // OUT2 clear: the output is not wired to the line
    {0x02, 0x0B, false, 0x01},                           // only the transmitter interrupt
};

TEST(Uart8250, AReceivedByteRaisesTheIrqOnlyWithIerBit0AndOut2)
{
    for (const IrqCase& c : irq_cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "IER " << int{c.ier} << ", MCR " << int{c.mcr});
        RecordingBackend::Record told;
        auto backend = std::make_unique<RecordingBackend>(told);
        // Each row gets its own controller, so no waiting byte or enabled interrupt carries over.
        // The reference outlives the move below, as the object itself does not move.
        RecordingBackend& line = *backend;
        int irqs = 0;
        pc::Uart8250 uart(std::move(backend), [&irqs] { ++irqs; });
        uart.write(mcr, c.mcr);
        uart.write(ier, c.ier);
        line.arrive('A');
        EXPECT_EQ(irqs, c.raises ? 1 : 0);
        // IIR has to be read before RBR: taking the byte out clears the pending state, and the
        // rows that expect 0x04 would then read 0x01.
        EXPECT_EQ(uart.read(iir), c.iir);
        EXPECT_EQ(uart.read(rbr), 'A') << "the byte is there either way";
    }
}

TEST_F(UartTest, ReadingRbrClearsDataReadyAndTheNextByteRaisesAgain)
{
    open_like_the_radio_port();
    EXPECT_EQ(uart->read(iir), 0x01);
    line->arrive(0x41);
    EXPECT_EQ(irqs, 1);
    EXPECT_EQ(uart->read(lsr) & pc::Uart8250::lsr_data_ready, pc::Uart8250::lsr_data_ready);
    EXPECT_EQ(uart->read(iir), 0x04);

    EXPECT_EQ(uart->read(rbr), 0x41);
    EXPECT_EQ(uart->read(lsr) & pc::Uart8250::lsr_data_ready, 0);
    EXPECT_EQ(uart->read(iir), 0x01);

    // Reading the first byte let the interrupt line drop, so this one makes a new edge and the
    // count goes to 2.
    line->arrive(0x42);
    EXPECT_EQ(irqs, 2);
    EXPECT_EQ(uart->read(rbr), 0x42);
}

TEST_F(UartTest, ASecondByteBeforeTheFirstIsReadSetsOverrun)
{
    open_like_the_radio_port();
    line->arrive(0x01);
    line->arrive(0x02);
    EXPECT_EQ(irqs, 1) << "the line stayed up: no second edge";
    // The status is read once and kept, because the read itself clears the overrun bit; a second
    // read inside the check would find it gone.
    const std::uint8_t status = uart->read(lsr);
    EXPECT_EQ(status & pc::Uart8250::lsr_overrun, pc::Uart8250::lsr_overrun);
    EXPECT_EQ(uart->read(lsr) & pc::Uart8250::lsr_overrun, 0) << "reading LSR clears the overrun";
    EXPECT_EQ(uart->read(rbr), 0x02) << "the later byte overwrote the first";
}

TEST_F(UartTest, EnablingTheInterruptWithAByteWaitingRaisesIt)
{
    // OUT2 is already set here, so the clear IER bit is all that holds the interrupt back. The
    // waiting byte is not forgotten: setting the bit raises the interrupt without another byte
    // arriving.
    uart->write(mcr, 0x0B);
    line->arrive(0x55);
    EXPECT_EQ(irqs, 0);
    uart->write(ier, 1);
    EXPECT_EQ(irqs, 1);
}

}  // namespace
