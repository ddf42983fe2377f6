// What the system's own code calls of the PC: the few plain operations that
// DOS, the BIOS and the hardware gave the original, forwarded to the machine
// the program runs on.  Nothing of Linux shows through here.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/machine.h"
#include "pc/text_file.h"
#include "pc/vectors.h"

namespace pc {

inline Machine& machine() { return Machine::current(); }

// Time and sound
inline void delay_ms(int ms) { machine().delay_ms(ms); }
inline void sound(int frequency_hz) { machine().speaker.tone_on(frequency_hz); }
inline void no_sound() { machine().speaker.tone_off(); }

// Keyboard
inline bool key_pressed() { return machine().key_pressed(); }
inline std::uint8_t read_key() { return machine().read_key(); }
inline std::size_t read_line(char* line, std::size_t max_length) { return machine().read_line(line, max_length); }

// Console
inline void window(int x1, int y1, int x2, int y2) { machine().console.window(x1, y1, x2, y2); }
inline void clear_window() { machine().console.clear_window(); }
inline void clear_to_end_of_line() { machine().console.clear_to_end_of_line(); }
inline void go_to_xy(int x, int y) { machine().console.go_to(x, y); }
inline int where_x() { return machine().console.where_x(); }
inline int where_y() { return machine().console.where_y(); }
inline void text_color(int colour) { machine().console.text_color(colour); }
inline void text_background(int colour) { machine().console.text_background(colour); }
inline void write(std::string_view text) { machine().console.write(text); }
inline void write_char(std::uint8_t ch) { machine().console.write_char(ch); }
inline void write_number(long value, int width = 0) { machine().console.write_number(value, width); }
inline void write_real(double value, int width, int decimals) { machine().console.write_real(value, width, decimals); }
inline void write_line(std::string_view text = {}) { machine().console.write_line(text); }

// Memory: the BIOS data area and text video memory
inline std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) { return machine().peek_byte(segment, offset); }
inline void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) { machine().poke_word(segment, offset, word); }

// I/O ports and interrupts
inline std::uint8_t port_in(std::uint16_t port) { return machine().ports.in(port); }
inline void port_out(std::uint16_t port, std::uint8_t value) { machine().ports.out(port, value); }
inline InterruptHandler get_vector(int number) { return machine().vectors.get(number); }
inline void set_vector(int number, InterruptHandler handler) { machine().vectors.set(number, handler); }
inline void enable_interrupts() { machine().enable_interrupts(); }
inline void disable_interrupts() { machine().disable_interrupts(); }

// The process
inline void add_exit_procedure(void (*procedure)()) { machine().exit_procedures.add(procedure); }
[[noreturn]] inline void halt(int exit_code) { machine().halt(exit_code); }
inline int param_count() { return machine().param_count(); }
inline std::string_view param_str(int n) { return machine().param_str(n); }

}  // namespace pc
