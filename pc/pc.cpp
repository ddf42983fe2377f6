// The plain operations of pc/pc.h, each forwarded to the machine the
// program runs on: the one constructed last and not yet destroyed.
#include "pc/pc.h"

#include "pc/machine.h"

namespace pc {
namespace {

Machine& machine() { return Machine::current(); }

}  // namespace

void delay_ms(int ms) { machine().delay_ms(ms); }
void reply_wait_ms(int ms, const std::function<bool()>& arrived) { machine().reply_wait_ms(ms, arrived); }
void sound(int frequency_hz)
{
    machine().count_outward_action();
    machine().speaker.tone_on(frequency_hz);
}
void no_sound()
{
    machine().count_outward_action();
    machine().speaker.tone_off();
}
ClockTime universal_time()
{
    const std::int64_t second_of_day = machine().universal_time_us() / 1'000'000 % 86'400;
    return {static_cast<int>(second_of_day / 3600), static_cast<int>(second_of_day / 60 % 60), static_cast<int>(second_of_day % 60)};
}

bool key_pressed() { return machine().key_pressed(); }
bool key_typed() { return machine().key_typed(); }
std::uint8_t read_key() { return machine().read_key(); }
bool wait_for_key_or_interrupt() { return machine().wait_for_key_or_interrupt(); }
std::size_t read_line(char* line, std::size_t max_length, void (*before_each_key)())
{
    return machine().read_line(line, max_length, before_each_key);
}
void set_break_ends_program(bool ends) { machine().set_break_ends_program(ends); }

void window(int x1, int y1, int x2, int y2) { machine().console.window(x1, y1, x2, y2); }
void clear_window() { machine().console.clear_window(); }
void go_to_xy(int x, int y) { machine().console.go_to(x, y); }
int where_x() { return machine().console.where_x(); }
int where_y() { return machine().console.where_y(); }
int window_left() { return machine().console.window_left(); }
int window_top() { return machine().console.window_top(); }
ConsoleState console_state()
{
    const Console& c = machine().console;
    return {c.window_left(), c.window_top(), c.window_right(), c.window_bottom(), c.where_x(), c.where_y(), c.text_attribute()};
}
void set_console_state(const ConsoleState& state)
{
    Console& c = machine().console;
    c.window(state.left, state.top, state.right, state.bottom);
    c.go_to(state.x, state.y);
    c.set_text_attribute(state.attribute);
}
void text_color(int colour) { machine().console.text_color(colour); }
void text_background(int colour) { machine().console.text_background(colour); }
void write(std::string_view text) { machine().console.write(text); }
void write_char(std::uint8_t ch) { machine().console.write_char(ch); }
void write_number(long value, int width) { machine().console.write_number(value, width); }
void write_real(double value, int width, int decimals) { machine().console.write_real(value, width, decimals); }
void write_line(std::string_view text) { machine().console.write_line(text); }
void write_error_line(std::string_view text) { machine().write_error_line(text); }

std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) { return machine().peek_byte(segment, offset); }
void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) { machine().poke_word(segment, offset, word); }

std::uint8_t port_in(std::uint16_t port) { return machine().ports.in(port); }
void port_out(std::uint16_t port, std::uint8_t value)
{
    machine().count_outward_action();
    machine().ports.out(port, value);
}
bool port_device_refused(std::uint16_t base) { return !port_device_problem(base).empty(); }
std::string port_device_problem(std::uint16_t base)
{
    const int port = base == Machine::com1_base ? 0 : base == Machine::com2_base ? 1 : -1;
    return port >= 0 ? machine().com[static_cast<std::size_t>(port)]->backend().problem() : std::string();
}
InterruptHandler get_vector(int number) { return machine().vectors.get(number); }
void set_vector(int number, InterruptHandler handler) { machine().vectors.set(number, handler); }
void enable_interrupts() { machine().enable_interrupts(); }
void disable_interrupts() { machine().disable_interrupts(); }
void look_for_serial_device(std::uint16_t base) { machine().look_for_serial_device(base); }

int net_places() { return machine().net ? NetListener::places : 0; }
int net_refresh_s() { return machine().net ? machine().net->refresh_s() : 0; }
std::uint32_t net_connection(int place) { return machine().net ? machine().net->connection(place) : 0; }
std::size_t net_read(int place, char* bytes, std::size_t max) { return machine().net ? machine().net->read(place, bytes, max) : 0; }
void net_write(int place, std::string_view bytes)
{
    machine().count_outward_action();
    if (machine().net) machine().net->write(place, bytes);
}
void net_drop(int place)
{
    machine().count_outward_action();
    if (machine().net) machine().net->drop(place);
}

void add_exit_procedure(void (*procedure)()) { machine().exit_procedures.add(procedure); }
void halt(int exit_code) { machine().halt(exit_code); }
int param_count() { return machine().param_count(); }
std::string_view param_str(int n) { return machine().param_str(n); }

}  // namespace pc
