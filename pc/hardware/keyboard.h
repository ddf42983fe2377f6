// The keyboard buffer: key strokes as (ascii, scan) pairs, oldest first.
//
// Reading follows the PC: a key with an ascii code gives that code; a
// function or cursor key (ascii 0) gives 0 first and its scan code on the
// next read.  The buffer holds 15 keys, as the BIOS buffer does; a key typed
// into a full buffer is dropped and the bell sounds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "pc/terminal/terminal.h"

namespace pc {

class Keyboard {
public:
    static constexpr std::size_t capacity = 15;

    explicit Keyboard(std::function<void()> overflow_bell = {}) : overflow_bell_(std::move(overflow_bell)) {}

    void type(KeyPair key);
    bool key_waiting() const { return pending_scan_ != 0 || !keys_.empty(); }
    // Pre: key_waiting().
    std::uint8_t take();

private:
    std::deque<KeyPair> keys_;
    std::uint8_t pending_scan_ = 0;
    std::function<void()> overflow_bell_;
};

}  // namespace pc
