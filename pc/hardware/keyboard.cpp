#include "pc/hardware/keyboard.h"

namespace pc {

void Keyboard::type(KeyPair key)
{
    if (keys_.size() >= capacity) {
        if (overflow_bell_) overflow_bell_();
        return;
    }
    keys_.push_back(key);
}

std::uint8_t Keyboard::take()
{
    if (pending_scan_ != 0) {
        const std::uint8_t scan = pending_scan_;
        pending_scan_ = 0;
        return scan;
    }
    const KeyPair key = keys_.front();
    keys_.pop_front();
    if (key.ascii == 0) pending_scan_ = key.scan;
    return key.ascii;
}

}  // namespace pc
