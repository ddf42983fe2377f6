// What the system's own code calls of the PC: the few plain operations that
// DOS, the BIOS and the hardware gave the original, forwarded to the machine
// the program runs on (pc/pc.cpp).  Nothing of the machine or of Linux shows
// through here: this, pc/text_file.h and pc/vectors.h are all of the stand-in
// that modules/, control/ and loader/ may include.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/text_file.h"
#include "pc/vectors.h"

namespace pc {

// Time and sound
// The BIOS's day: its count of timer ticks since midnight (the word pair at
// 0040:006Ch) runs from 0 up to one less than this, and starts again at 0.
inline constexpr std::uint32_t bios_ticks_per_day = 0x1800B0;
void delay_ms(int ms);
// A wait for a peer's reply: ms milliseconds, as delay_ms, unless the host
// asks for prompt waits (KOVA_CAT=prompt): then it ends as soon as
// `arrived` holds (tested whenever an interrupt has been taken) and no byte
// has come in for 5 ms.
void reply_wait_ms(int ms, const std::function<bool()>& arrived);
void sound(int frequency_hz);
void no_sound();
// The clock card: the host's own universal time of day (UTC), to the second.
struct ClockTime {
    int hours = 0, minutes = 0, seconds = 0;
};
ClockTime universal_time();

// Keyboard
bool key_pressed();
// Whether a key is waiting, as key_pressed, for a wait for the operator's
// own key: while the terminal is too small, a program that has sent since
// its last key is told of a key by key_pressed (so that a scan stops), not
// by this.
bool key_typed();
std::uint8_t read_key();
// Waits, as a halted processor does, until a key is waiting or an interrupt
// has been taken; returns whether a key is waiting.
bool wait_for_key_or_interrupt();
// Line input with echo at the cursor, ended by Enter; returns the length.
// `before_each_key`, when given, is the program's own wait for each key
// before it is read (it returns with a key waiting, or lets the read wait).
std::size_t read_line(char* line, std::size_t max_length, void (*before_each_key)() = nullptr);
// Ctrl-C, the break key, ends the program; turned off, it is the key 03h
// like any other until it is turned on again.  A SIGINT from outside ends
// the program either way.
void set_break_ends_program(bool ends);

// Console: window and cursor positions are 1-based, relative to the window.
void window(int x1, int y1, int x2, int y2);
void clear_window();
void go_to_xy(int x, int y);
int where_x();
int where_y();
// The current window's top-left corner, in screen coordinates.
int window_left();
int window_top();
// The console's window (screen coordinates), cursor (within it) and text
// attribute: what a program that draws over another's screen keeps, to give
// it back as it was (the text-mode library's WindMin, WindMax and TextAttr).
struct ConsoleState {
    int left = 1, top = 1, right = 80, bottom = 25;
    int x = 1, y = 1;
    std::uint8_t attribute = 0x07;
};
ConsoleState console_state();
void set_console_state(const ConsoleState& state);
void text_color(int colour);
void text_background(int colour);
void write(std::string_view text);
void write_char(std::uint8_t ch);
void write_number(long value, int width = 0);
void write_real(double value, int width, int decimals);
void write_line(std::string_view text = {});

// The standard error device: one diagnostic line for the user, apart from
// the console's text (a line-output program's console is its standard
// output) and never on the screen.  Written after the console text before it.
void write_error_line(std::string_view text);

// Memory: the BIOS data area and text video memory
std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset);
void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word);

// I/O ports and interrupts
std::uint8_t port_in(std::uint16_t port);
void port_out(std::uint16_t port, std::uint8_t value);
// Whether the host device behind the serial controller at `base` could not
// be taken when the program set the port up (not there, refused, held by
// another program): the port then acts as one with nothing attached, and
// the user is told why after the run.  A port mapped to nothing is not refused.
bool port_device_refused(std::uint16_t base);
// What is wrong with the host device behind the serial controller at `base`
// (it could not be taken, was refused, went away), in the words the user is
// told after the run; empty when nothing is.
std::string port_device_problem(std::uint16_t base);
InterruptHandler get_vector(int number);
void set_vector(int number, InterruptHandler handler);
void enable_interrupts();
void disable_interrupts();
// The serial device behind the port at `base` (3F8h, 2F8h), if it went
// away (an adapter unplugged), is looked for again now, as the port's next
// byte sent would have it looked for: for a program about to use a port
// whose peer may speak first.  A port not set up is left alone.
void look_for_serial_device(std::uint16_t base);

// The network: the clients of the listener that KOVA_RIGCTLD sets up, each
// in one of net_places() numbered places (none without the listener).  The
// listener raises interrupt line 5 (vector 0Dh) when a client connects,
// sends or goes away.  A place's connection number is 0 while it is free and
// names each connection apart from every other.  A read takes up to max of
// the bytes the client sent, in order (0: none waiting); a write queues bytes
// for it; a client that leaves too much unread, goes away or is dropped
// frees its place.
int net_places();
// How often, in seconds, the system reads the radio again for those clients
// while one of them asks (KOVA_RIGCTLD_REFRESH); 0: never.
int net_refresh_s();
std::uint32_t net_connection(int place);
std::size_t net_read(int place, char* bytes, std::size_t max);
void net_write(int place, std::string_view bytes);
void net_drop(int place);

// The process
void add_exit_procedure(void (*procedure)());
[[noreturn]] void halt(int exit_code);
int param_count();
std::string_view param_str(int n);

}  // namespace pc
