// A simulated peer on a pseudo-terminal in real time: the loop of the
// simulator programs (ft767sim, tncsim).
//
// Prints the pseudo-terminal's path on stdout (one line), then hands each
// byte the client sends to the peer with the monotonic time, wakes the peer
// when it wants to speak unasked, and writes the bytes the peer sends when
// their time comes.  Between events it sleeps in ppoll: until the next byte
// or wake is due, or for good while the line is quiet.  The client's line
// settings are read from the pty before the peer hears or speaks, so a
// client at the wrong speed gets no answer, as from the real device.  A
// client opening the port is the computer side coming (the peer's
// set_computer_ready); the last one closing it, its going.
//
// SIGINT, SIGTERM and SIGHUP end the loop cleanly (the link removed).
// With input_line set, the standard input is read too, a line at a time.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sim/peer.h"

namespace sim {

struct PtyRun {
    const char* program = "";   // for messages: "ft767sim"
    const char* device = "";    // for messages: "the radio"
    std::string link_path;      // also a symlink to the terminal there, for the run
    // Called after each byte the peer heard, to log or keep what it did.
    std::function<void()> after_heard;
    // When set, each line of the standard input goes here (the radio's
    // front panel); the input's end leaves the peer running.
    std::function<void(std::string_view line)> input_line;
};

// Returns the program's exit status: 0 after an ending signal, 1 when the
// pseudo-terminal or the link could not be made (said on stderr).
int run_on_pty(Peer& peer, const PtyRun& run);

}  // namespace sim
