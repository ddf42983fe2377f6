// The input of a fuzz target (fuzz/*.cpp), read in order, and what a target
// does when it finds a property broken: it says so on stderr and aborts,
// which the fuzzer reports as a crash, keeping the input that did it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

[[noreturn]] void broken(std::string_view what);

// The input's bytes in order; past the end each read gives 0.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool at_end() const { return position_ >= size_; }
    std::uint8_t next() { return at_end() ? 0 : data_[position_++]; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace fuzz
