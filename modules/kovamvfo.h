// KOVAMVFO: the frequency, memory and VFO screens.
//
// The set frequency screen takes a frequency as text, checks it against the
// band limits and sets it in VFO A, then asks for the mode.  The selection
// screens switch the radio to VFO A, VFO B or memory operation and select a
// memory channel; from main menu key "9" the memory selection sets up a
// repeater split instead, from the internal band plan, and shows it.
#pragma once

#include "modules/kovaglo.h"

void SETFREQSCREEN();

void SELECTVFOSCREEN();
void SELECTMEMSCREEN();

// VFO A on the chosen memory's frequency (SELFREQ), VFO B on the repeater
// input, split on; then the offset display until a key.
void REPEATERSPLIT();
void REPEATEROFFSETDISPLAY(Real OUTFREQ, Real INFREQ);
