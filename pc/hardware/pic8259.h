// The 8259 programmable interrupt controller of the PC, as far as a DOS
// program uses it: eight request lines, the mask register and end of
// interrupt.
//
// Ports (offsets from 20h):
//   0 write: command; 20h is the non-specific end of interrupt (clears the
//            highest-priority in-service line).  0 read: the request register.
//   1 read/write: the interrupt mask; a set bit blocks that line.
//
// A line's request is latched on its rising edge (raise()) and stays pending
// until the processor takes it (acknowledge()), which moves it in service.
// Line 0 has the highest priority; a request is only taken when no line of
// equal or higher priority is in service.  The PC's BIOS leaves the timer,
// keyboard and cascade lines open and the serial lines masked: B8h.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

class Pic8259 {
public:
    static constexpr std::uint16_t command_port = 0x20;
    static constexpr std::uint16_t mask_port = 0x21;
    static constexpr std::uint8_t end_of_interrupt = 0x20;
    static constexpr std::uint8_t bios_mask = 0xB8;
    static constexpr int vector_base = 0x08;  // line n raises vector 08h + n

    std::uint8_t read(std::uint16_t offset) const;
    void write(std::uint16_t offset, std::uint8_t value);

    void raise(int line) { request_ |= static_cast<std::uint8_t>(1u << line); }
    // The line the processor should serve now, marked in service; none when
    // nothing unmasked is pending above the lines in service.
    std::optional<int> acknowledge();

    std::uint8_t mask() const { return mask_; }
    std::uint8_t in_service() const { return in_service_; }

private:
    std::optional<int> next_deliverable() const;

    std::uint8_t mask_ = bios_mask;
    std::uint8_t request_ = 0;
    std::uint8_t in_service_ = 0;
};

}  // namespace pc
