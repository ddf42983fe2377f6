// KOVATERM: the terminal to the TNC on the terminal port.
//
// A split screen: what the TNC sends appears in the receive window (columns
// 3-78, rows 6-17), what the operator types in the transmit window (rows
// 19-22), each with a cursor position of its own and scrolling by itself.
// Typed characters go to the TNC at once, Enter as a lone CR; the function
// keys and PgUp/PgDn send ready-made command lines, 12 ms between
// characters and a click after each line, and say what they do in the
// transmit window.  Home clears the receive window, End leaves.  Ctrl-C is
// the TNC's key here, typed like any other, not the operator's break.
//
// The loop takes turns without ever waiting: one received character from
// the ring, then the keyboard if a key is waiting.  Received characters
// lose their top bit, and 00h and 7Fh are never shown; every other byte
// becomes a cell (CR, LF, BS and BEL act as on the console), so nothing the
// TNC sends reaches the operator's terminal as it is.
//
// On entry a TNC whose device went away is looked for again (a USB adapter
// plugged back) and the radio is checked once, for the header panel;
// leaving, by End or by an abandoned check, gives the frame its lower edge
// on row 24 again.
#pragma once

#include "modules/kovaglo.h"

void TNCTERMINAL();
// Sends S to the TNC, TICD ms after each character, then a CR and a click.
void TNCSEND(STRING86 S);
