// The terminal: where the 80x25 text screen of the PC is shown and where its
// keys come from.
//
// The machine hands the terminal a picture of video memory (character and
// attribute words, code page 437) and the cursor; the terminal shows it and
// sends only what changed since the last picture.  Bytes from the serial
// peers never reach the terminal raw: they are cells like any other, so no
// escape sequence from a radio or TNC can act on the user's terminal.
//
// Keys come back as the PC keyboard's (ascii, scan) pairs: F1 is (0, 3Bh),
// Up (0, 48h), Enter (13, 1Ch), Backspace (8, 0Eh).
//
// Two implementations: the ncursesw terminal of the programs, and a headless
// one for tests, which keeps the pictures it was given.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

// One picture of the text screen as the adapter would scan it out.
struct ScreenImage {
    std::array<std::uint16_t, screen_columns * screen_rows> words{};  // attr << 8 | char
    int cursor_column = 0;  // 0-based; the cursor is drawn only when visible
    int cursor_row = 0;
    bool cursor_visible = true;
    bool monochrome = false;  // video mode 7: attributes are MDA styles, not colours

    std::uint8_t character(int column, int row) const { return static_cast<std::uint8_t>(words[static_cast<std::size_t>(row * screen_columns + column)] & 0xFF); }
    std::uint8_t attribute(int column, int row) const { return static_cast<std::uint8_t>(words[static_cast<std::size_t>(row * screen_columns + column)] >> 8); }
};

struct KeyPair {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
    bool operator==(const KeyPair&) const = default;
};

// Ctrl-C as the PC keyboard gives it: a key, or the operator's break.
inline constexpr KeyPair ctrl_c_key{3, 0x2E};

// What one read of the terminal brought.
struct TerminalInput {
    std::vector<KeyPair> keys;     // in the order typed, Ctrl-C among them
    bool break_requested = false;  // Ctrl-C typed: the operator's break, where it is one
    bool hung_up = false;          // the terminal went away
    bool keys_refused = false;     // keys came that the terminal would not pass on
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // Shows the picture; only cells that differ from the last one are sent.
    virtual void present(const ScreenImage& image) = 0;
    // Whether the terminal's size has changed since the last picture, so
    // that it needs one even though nothing in it changed.
    virtual bool size_changed() const { return false; }
    // Whether the screen cannot be seen now: the terminal is too small for
    // it and shows a message instead.
    virtual bool screen_hidden() { return false; }
    // The descriptor to poll for key input, or -1 when there is none.
    virtual int input_fd() const = 0;
    // Called when input_fd() is readable; never blocks.
    virtual TerminalInput read_input() = 0;
    // An audible bell (the speaker's "bell" sound).
    virtual void bell() = 0;
    // Puts the user's terminal back as it was found.  Safe to call twice.
    virtual void restore() = 0;
};

}  // namespace pc
