#include "pc/hardware/ioports.h"

namespace pc {

void IoPortBus::attach(std::uint16_t base, std::uint16_t count, Reader reader, Writer writer)
{
    ranges_.push_back({base, count, std::move(reader), std::move(writer)});
}

const IoPortBus::Range* IoPortBus::decode(std::uint16_t port) const
{
    for (const auto& r : ranges_)
        if (port >= r.base && port < r.base + r.count) return &r;
    return nullptr;
}

std::uint8_t IoPortBus::in(std::uint16_t port) const
{
    const Range* r = decode(port);
    return r ? r->reader(static_cast<std::uint16_t>(port - r->base)) : 0xFF;
}

void IoPortBus::out(std::uint16_t port, std::uint8_t value) const
{
    if (const Range* r = decode(port)) r->writer(static_cast<std::uint16_t>(port - r->base), value);
}

}  // namespace pc
