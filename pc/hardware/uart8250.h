// The 8250/16450 serial controller of a PC serial port, register by
// register, with a backend behind its line.
//
// Registers (offsets from the port's base, DLAB = bit 7 of LCR):
//   0  read RBR (received byte) / write THR (byte to send); with DLAB: DLL
//   1  IER interrupt enable (bit 0: received data) ; with DLAB: DLM
//   2  IIR interrupt identification (read): 01h none pending, 04h data ready
//   3  LCR line control: bits 0-1 word length - 5, bit 2 two stop bits,
//      bits 3-5 parity, bit 7 DLAB
//   4  MCR modem control: bit 0 DTR, bit 1 RTS, bit 3 OUT2 (on the PC, OUT2
//      connects the controller's interrupt output to the interrupt line)
//   5  LSR line status: bit 0 data ready, bit 1 overrun, bits 5-6 transmitter
//      empty (the backend takes bytes at once, so always empty)
//   6  MSR modem status (no modem lines are modelled: 0)
//   7  scratch
//
// One received byte is held in RBR; a byte arriving before the last one was
// read overwrites it and sets the overrun bit, as on the chip.  The interrupt
// line rises when a byte is waiting, received-data interrupts are enabled
// and OUT2 is set; the interrupt controller latches that rising edge.
//
// The backend learns of new line settings when DLAB is cleared after a
// divisor change or when LCR changes, and of DTR/RTS whenever MCR changes.
// Before each byte it is given to send, it is told to look for its device
// (one that went away may be back).
//
// The backend is activated (a host device opened) by the first register
// write, which is where the program starts setting the port up.  Reads of a
// controller never written answer from the registers alone: a program that
// only flushes a port it never set up (the control program's test mode
// reads the radio port's RBR) leaves the host device alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "pc/serial/serial_backend.h"

namespace pc {

class Uart8250 {
public:
    // Register offsets from the port's base; DLL and DLM while DLAB is set.
    static constexpr std::uint16_t rbr = 0, thr = 0, dll = 0;
    static constexpr std::uint16_t ier = 1, dlm = 1;
    static constexpr std::uint16_t iir = 2, lcr = 3, mcr = 4, lsr = 5, msr = 6, scr = 7;
    static constexpr std::uint16_t register_count = 8;
    static constexpr std::uint8_t lcr_dlab = 0x80;
    static constexpr std::uint8_t mcr_dtr = 0x01, mcr_rts = 0x02, mcr_out2 = 0x08;
    static constexpr std::uint8_t ier_received_data = 0x01;
    static constexpr std::uint8_t lsr_data_ready = 0x01, lsr_overrun = 0x02, lsr_transmitter_empty = 0x60;

    // `raise_irq` is the controller's interrupt output to the interrupt controller.
    Uart8250(std::unique_ptr<SerialBackend> backend, std::function<void()> raise_irq);

    std::uint8_t read(std::uint16_t offset);
    void write(std::uint16_t offset, std::uint8_t value);

    // A byte has come in on the line.
    void line_received(std::uint8_t byte);
    // How many bytes have come in, and gone out, since the controller was made.
    std::uint64_t bytes_received() const { return bytes_received_; }
    std::uint64_t bytes_sent() const { return bytes_sent_; }

    // Observers for the trace: every byte sent and received.
    using ByteObserver = std::function<void(bool outgoing, std::uint8_t byte)>;
    void set_observer(ByteObserver observer) { observer_ = std::move(observer); }

    SerialBackend& backend() { return *backend_; }
    // Whether the program has written to the controller, so that its backend
    // is in use (only then is a host device open and polled).
    bool activated() const { return activated_; }
    LineSettings line() const { return {divisor_, static_cast<std::uint8_t>(lcr_ & 0x3F)}; }
    std::uint8_t modem_control() const { return mcr_; }

private:
    void activate();
    void update_interrupt();
    void line_changed();

    std::unique_ptr<SerialBackend> backend_;
    std::function<void()> raise_irq_;
    ByteObserver observer_;
    bool activated_ = false;

    std::uint8_t rbr_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0, lsr_ = lsr_transmitter_empty, scratch_ = 0;
    int divisor_ = 0;
    bool interrupt_line_ = false;
    std::uint64_t bytes_received_ = 0;
    std::uint64_t bytes_sent_ = 0;
    LineSettings line_told_{};
};

}  // namespace pc
