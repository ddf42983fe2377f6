// KOVAOPS: the radio operations that a key and a change asked for through
// the rig-control bridge both carry out.
//
// Each is a short CAT sequence that asks nothing: a screen asks the operator
// and then calls it, the bridge (modules/kovarig.h) calls it with what its
// client asked for, so both send the same bytes.  The screens and the bridge
// stand on this module and never on each other: an operation that both need
// lives here.
#pragma once

#include "modules/kovaglo.h"

// The set-mode command with PARAM (10h plus the mode code) inside its own
// CAT on and off.
void SETMODE(Byte PARAM);

// Function key F5: VFO A selected and the split toggled, inside one CAT on
// and off, with the busy prompt showing.
void SPLITTOGGLE();

// The stages of a tone's conversion: its four digits in tenths of a hertz,
// the digit pairs reversed, and the two packed-BCD bytes sent.
struct TONECONVERSION {
    PString<4> TONEDIGITS;
    PString<10> REVERSED;
    PString<10> TONESET;
};
TONECONVERSION CONVERTTONE(Real TONE);
// The tone TONE (Hz, one decimal) set with the Q byte (01h: high Q), inside
// its own CAT on and off.
void SETTONE(Real TONE, Byte Q);

// The radio switched to VFO A, VFO B or memory operation (0, 1, 2), inside
// its own CAT on and off.
void SELECTVFO(Byte CHOICE);
// Memory channel CHANNEL selected, then memory operation (or, when given,
// INSTEADOFMEMORYOPERATION in its place: the repeater split's set-up), the
// whole record checked and the header panel drawn, inside one CAT on and off.
void SELECTMEMORY(Byte CHANNEL, void (*INSTEADOFMEMORYOPERATION)() = nullptr);

// Inside the caller's CAT on and off: VFO A selected and set to the
// frequency of the four FREQSET bytes.
void SENDVFOAFREQ(PString<10> FREQSET);

// One record of a memory datafile stored, inside the caller's CAT on and
// off with VFO A selected: memory channel CHANNEL selected, VFO A set to
// FREQSET and to the mode of the set-mode parameter MODE, and VFO A stored
// in the channel.
void STOREMEMORY(Byte CHANNEL, PString<10> FREQSET, Byte MODE);
