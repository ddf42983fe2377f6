// The simulated radio's front panel as ft767sim takes it from its standard
// input (--panel): one action a line, each answered with one line.
//
//   dial N       the main dial N steps of 10 Hz up (N > 0) or down
//   freq MHZ     a frequency keyed in, MHz with up to five decimals
//   mode M       LSB, USB, CW, AM, FM or FSK
//   vfo a, vfo b, mem    VFO A, VFO B or memory recall
//   memory N     memory channel N (0-9) selected
//   split        split on or off
//
// Words in any case.  The answer is "panel: " and the channel the radio
// works on afterwards ("panel: VFO A 14.07400 MHz USB"), "panel: refused:
// CAT is on" while the panel is locked, or what was not understood.
#pragma once

#include <string>
#include <string_view>

#include "sim/ft767.h"

namespace sim {

std::string panel_command(Ft767& radio, std::string_view line);

// The channel the radio works on, as the panel's answer and the log name it:
// "VFO A 14.07400 MHz USB".
std::string operating_text(const RadioState& state);

}  // namespace sim
