// The I/O port bus: byte reads and writes by port number, routed to the
// device that decodes that range (the interrupt controller at 20h-21h, the
// serial controllers at 3F8h-3FFh and 2F8h-2FFh).  A port that no device
// decodes reads FFh and swallows writes, as an empty bus does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

class IoPortBus {
public:
    using Reader = std::function<std::uint8_t(std::uint16_t offset)>;
    using Writer = std::function<void(std::uint16_t offset, std::uint8_t value)>;

    // The device sees offsets from `base`.
    void attach(std::uint16_t base, std::uint16_t count, Reader reader, Writer writer);

    std::uint8_t in(std::uint16_t port) const;
    void out(std::uint16_t port, std::uint8_t value) const;

private:
    struct Range {
        std::uint16_t base;
        std::uint16_t count;
        Reader reader;
        Writer writer;
    };
    const Range* decode(std::uint16_t port) const;

    std::vector<Range> ranges_;
};

}  // namespace pc
