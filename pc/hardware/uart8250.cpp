#include "pc/hardware/uart8250.h"

namespace pc {

Uart8250::Uart8250(std::unique_ptr<SerialBackend> backend, std::function<void()> raise_irq)
    : backend_(std::move(backend)), raise_irq_(std::move(raise_irq))
{
    backend_->set_receiver([this](std::uint8_t byte) { line_received(byte); });
}

void Uart8250::activate()
{
    if (activated_) return;
    activated_ = true;
    backend_->activate();
    backend_->set_modem_control(mcr_ & mcr_dtr, mcr_ & mcr_rts);
}

std::uint8_t Uart8250::read(std::uint16_t offset)
{
    const bool dlab = lcr_ & lcr_dlab;
    switch (offset) {
    case rbr:  // = dll
        if (dlab) return static_cast<std::uint8_t>(divisor_ & 0xFF);
        lsr_ = static_cast<std::uint8_t>(lsr_ & ~lsr_data_ready);
        update_interrupt();
        return rbr_;
    case ier: return dlab ? static_cast<std::uint8_t>(divisor_ >> 8) : ier_;  // = dlm
    case iir: return (ier_ & ier_received_data) && (lsr_ & lsr_data_ready) ? 0x04 : 0x01;
    case lcr: return lcr_;
    case mcr: return mcr_;
    case lsr: {
        const std::uint8_t status = lsr_;
        lsr_ = static_cast<std::uint8_t>(lsr_ & ~lsr_overrun);
        return status;
    }
    case msr: return 0;
    default: return scratch_;
    }
}

void Uart8250::write(std::uint16_t offset, std::uint8_t value)
{
    activate();
    const bool dlab = lcr_ & lcr_dlab;
    switch (offset) {
    case thr:  // = dll
        if (dlab) {
            divisor_ = (divisor_ & 0xFF00) | value;
            return;
        }
        backend_->look_for_device();  // before the trace hears of the byte
        if (observer_) observer_(true, value);
        ++bytes_sent_;
        backend_->transmit(value);
        return;
    case ier:  // = dlm
        if (dlab) {
            divisor_ = (divisor_ & 0x00FF) | (value << 8);
            return;
        }
        ier_ = value & 0x0F;
        update_interrupt();
        return;
    case lcr:
        lcr_ = value;
        if (!(lcr_ & lcr_dlab)) line_changed();
        return;
    case mcr: {
        const std::uint8_t before = mcr_;
        mcr_ = value & 0x1F;
        if ((before ^ mcr_) & (mcr_dtr | mcr_rts)) backend_->set_modem_control(mcr_ & mcr_dtr, mcr_ & mcr_rts);
        update_interrupt();
        return;
    }
    case scr: scratch_ = value; return;
    default: return;  // IIR, LSR and MSR are read-only
    }
}

void Uart8250::line_received(std::uint8_t byte)
{
    if (observer_) observer_(false, byte);
    ++bytes_received_;
    if (lsr_ & lsr_data_ready) lsr_ |= lsr_overrun;
    rbr_ = byte;
    lsr_ |= lsr_data_ready;
    update_interrupt();
}

void Uart8250::update_interrupt()
{
    const bool level = (ier_ & ier_received_data) && (lsr_ & lsr_data_ready) && (mcr_ & mcr_out2);
    const bool rising = level && !interrupt_line_;
    // The line is set before the interrupt is raised: its handler may run
    // at once and read the byte, which lowers the line again.
    interrupt_line_ = level;
    if (rising && raise_irq_) raise_irq_();
}

void Uart8250::line_changed()
{
    const LineSettings now = line();
    if (now == line_told_) return;
    line_told_ = now;
    backend_->set_line(now);
}

}  // namespace pc
