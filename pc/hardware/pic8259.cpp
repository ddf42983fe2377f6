#include "pc/hardware/pic8259.h"

namespace pc {

std::uint8_t Pic8259::read(std::uint16_t offset) const
{
    return offset == 1 ? mask_ : request_;
}

void Pic8259::write(std::uint16_t offset, std::uint8_t value)
{
    if (offset == 1) {
        mask_ = value;
        return;
    }
    if (value == end_of_interrupt) {
        for (int line = 0; line < 8; ++line) {
            const auto bit = static_cast<std::uint8_t>(1u << line);
            if (in_service_ & bit) {
                in_service_ = static_cast<std::uint8_t>(in_service_ & ~bit);
                return;
            }
        }
    }
}

std::optional<int> Pic8259::next_deliverable() const
{
    for (int line = 0; line < 8; ++line) {
        const auto bit = static_cast<std::uint8_t>(1u << line);
        if (in_service_ & bit) return std::nullopt;  // a line of higher priority is being served
        if ((request_ & bit) && !(mask_ & bit)) return line;
    }
    return std::nullopt;
}

std::optional<int> Pic8259::acknowledge()
{
    const auto line = next_deliverable();
    if (line) {
        const auto bit = static_cast<std::uint8_t>(1u << *line);
        request_ = static_cast<std::uint8_t>(request_ & ~bit);
        in_service_ = static_cast<std::uint8_t>(in_service_ | bit);
    }
    return line;
}

}  // namespace pc
