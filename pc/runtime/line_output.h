// The console of a line-output program (one that is not full-screen): what
// the program writes on the console reaches the standard output as text.
//
// CR, LF and BS go through unchanged, for the terminal (or whoever reads the
// text) to take as a terminal does: a line ended by CR alone is overwritten
// by the next.  Every other code is its code page 437 picture in UTF-8, so
// nothing a program writes can act on the user's terminal as a control
// sequence.  Window, cursor moves and colours have no part in the text.
//
// The text is kept until flush(), which the machine calls whenever the
// program is about to wait and when it ends, so a reader sees each line as
// soon as the program has written it and then pauses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pc {

class LineOutput {
public:
    using Writer = std::function<void(std::string_view)>;

    explicit LineOutput(Writer writer) : writer_(std::move(writer)) {}

    void put(std::uint8_t code);
    // Hands the text kept so far to the writer; nothing when there is none.
    void flush();

private:
    Writer writer_;
    std::string pending_;
};

}  // namespace pc
