#include "pc/runtime/line_output.h"

#include "pc/terminal/codepage437.h"

namespace pc {

void LineOutput::put(std::uint8_t code)
{
    if (code == '\r' || code == '\n' || code == '\b')
        pending_ += static_cast<char>(code);
    else
        append_cp437_as_utf8(pending_, code);
}

void LineOutput::flush()
{
    if (pending_.empty()) return;
    writer_(pending_);
    pending_.clear();
}

}  // namespace pc
