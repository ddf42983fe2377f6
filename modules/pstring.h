// Length-counted byte strings with a declared maximum, the text type of the
// whole system.
//
// A PString<N> holds 0..N bytes; any byte value is allowed, 0 included (a CAT
// command is five raw bytes).  Assigning or building a longer text keeps its
// first N bytes, so every text is cut to its maximum where it is stored, the
// way the record and command buffers of the radio link require.
//
// Positions are counted from 1, as in the record layouts: s[1] is the first
// byte, s[s.length()] the last.  No heap: the bytes live inside the value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <std::size_t N>
class PString {
    static_assert(N >= 1 && N <= 255, "a text holds at most 255 bytes");

public:
    static constexpr std::size_t capacity = N;

    constexpr PString() = default;
    constexpr PString(std::string_view text) { assign(text); }  // NOLINT: texts convert freely
    constexpr PString(const char* text) { assign(std::string_view(text)); }  // NOLINT
    template <std::size_t M>
    constexpr PString(const PString<M>& other) { assign(other.view()); }  // NOLINT

    // One byte as a text of length 1.
    static constexpr PString of(unsigned char ch)
    {
        PString s;
        s.bytes_[0] = static_cast<char>(ch);
        s.length_ = 1;
        return s;
    }

    constexpr void assign(std::string_view text)
    {
        length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
        for (std::size_t i = 0; i < length_; ++i) bytes_[i] = text[i];
    }

    constexpr int length() const { return length_; }
    constexpr bool empty() const { return length_ == 0; }

    // Sets the length; new positions are filled with 0 bytes.  Cut to N.
    constexpr void set_length(int len)
    {
        const auto n = static_cast<std::size_t>(std::clamp(len, 0, static_cast<int>(N)));
        for (std::size_t i = length_; i < n; ++i) bytes_[i] = 0;
        length_ = static_cast<std::uint8_t>(n);
    }

    // 1-based access; positions beyond the length read the stored byte, as
    // the fixed buffers of the original did.
    constexpr unsigned char operator[](int pos) const
    {
        return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(pos - 1)]);
    }
    constexpr void set(int pos, unsigned char ch) { bytes_[static_cast<std::size_t>(pos - 1)] = static_cast<char>(ch); }

    // Appends, keeping at most N bytes.
    constexpr PString& operator+=(std::string_view text)
    {
        const std::size_t room = N - length_;
        const std::size_t n = std::min(room, text.size());
        for (std::size_t i = 0; i < n; ++i) bytes_[length_ + i] = text[i];
        length_ = static_cast<std::uint8_t>(length_ + n);
        return *this;
    }
    template <std::size_t M>
    constexpr PString& operator+=(const PString<M>& other) { return *this += other.view(); }
    constexpr PString& operator+=(unsigned char ch)
    {
        if (length_ < N) bytes_[length_++] = static_cast<char>(ch);
        return *this;
    }

    // COUNT bytes from 1-based position INDEX (fewer where the text ends).
    constexpr PString copy(int index, int count) const
    {
        if (index < 1 || index > length_ || count <= 0) return {};
        const int n = std::min(count, length_ - index + 1);
        return PString(std::string_view(bytes_ + index - 1, static_cast<std::size_t>(n)));
    }

    constexpr std::string_view view() const { return {bytes_, length_}; }

    template <std::size_t M>
    constexpr bool operator==(const PString<M>& other) const { return view() == other.view(); }
    constexpr bool operator==(std::string_view other) const { return view() == other; }
    constexpr bool operator==(const char* other) const { return view() == std::string_view(other); }

private:
    std::uint8_t length_ = 0;
    char bytes_[N] = {};
};

// Joining texts gives a text of at most 255 bytes, cut there.
template <std::size_t A, std::size_t B>
constexpr PString<255> operator+(const PString<A>& a, const PString<B>& b)
{
    PString<255> s(a);
    s += b;
    return s;
}
template <std::size_t A>
constexpr PString<255> operator+(const PString<A>& a, std::string_view b)
{
    PString<255> s(a);
    s += b;
    return s;
}
template <std::size_t A>
constexpr PString<255> operator+(std::string_view a, const PString<A>& b)
{
    PString<255> s(a);
    s += b;
    return s;
}
