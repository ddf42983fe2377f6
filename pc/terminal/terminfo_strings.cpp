#include "pc/terminal/terminfo_strings.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "pc/terminal/curses_include.h"

namespace pc {

const char* terminfo_string(const char* name)
{
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1)) ? nullptr : value;
}

void append_without_padding(std::string& out, const char* capability)
{
    for (const char* at = capability; at && *at; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            if (const char* end = std::strchr(at, '>')) {
                at = end;
                continue;
            }
        }
        out += *at;
    }
}

std::string terminal_reset_sequence(const TerminalResetStrings& strings)
{
    std::string sequence;
    for (const char* capability : {strings.leave_alternate_charset, strings.reset_attributes, strings.original_colours,
                                   strings.show_cursor, strings.leave_alternate_screen, strings.leave_keypad_transmit})
        append_without_padding(sequence, capability);
    if (sequence.empty()) return ansi_reset_sequence;
    if (!strings.leave_alternate_screen) append_without_padding(sequence, strings.clear_screen);
    return sequence;
}

std::string current_terminal_reset_sequence()
{
    return terminal_reset_sequence({
        .leave_alternate_charset = terminfo_string("rmacs"),
        .reset_attributes = terminfo_string("sgr0"),
        .original_colours = terminfo_string("op"),
        .show_cursor = terminfo_string("cnorm"),
        .leave_alternate_screen = terminfo_string("rmcup"),
        .leave_keypad_transmit = terminfo_string("rmkx"),
        .clear_screen = terminfo_string("clear"),
    });
}

}  // namespace pc
