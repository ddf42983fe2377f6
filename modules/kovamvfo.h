// KOVAMVFO: the frequency, memory and VFO screens.
//
// The set frequency screen takes a frequency as text, checks it against the
// band limits and sets it in VFO A, then asks for the mode.  The selection
// screens switch the radio to VFO A, VFO B or memory operation and select a
// memory channel; from main menu key "9" the memory selection sets up a
// repeater split instead, from the internal band plan, and shows it.  The
// datafile screens load the ten memory channels from a memory datafile, or
// browse a VFO database and put its records into VFO A (and VFO B).
#pragma once

#include "modules/kovaglo.h"

void SETFREQSCREEN();

void SELECTVFOSCREEN();
void SELECTMEMSCREEN();

// VFO A on the chosen memory's frequency (SELFREQ), VFO B on the repeater
// input, split on; then the offset display until a key.  An input outside
// the bands gets the frequency error, and nothing is sent.
void REPEATERSPLIT();
void REPEATEROFFSETDISPLAY(Real OUTFREQ, Real INFREQ);

// --- Memory datafiles and the VFO database
// A file menu's choice runs its loader; Esc or End goes back without one.
void CHOOSEMEMFILE();
void LOADMEMFILE(PString<12> FNSTRING);
void CHOOSEVFOFILE();
void LOADVFOFILE(PString<12> FNSTRING);

// The browser over the 100 entries of MEMARRAY, ten to a page, in the
// browse window: page PAGE shown with the bar on line BARPOS.
void SHOWDATPAGE();
void BARUP();
void BARDOWN();
// Record 10P + B into VFO A, and for an offset record its transmit
// frequency into VFO B with split on; a record without leaves split off.
void SENDDATRECORD(Integer P, Integer B);
PString<10> OFFSETFREQSET(Integer P, Integer B);

// The open VFO database into MEMARRAY: at most 100 records, each filled up
// or cut to 70 characters, the entries after them empty; DATAFILEREC the
// number read.  The file is closed.
void READVFORECORDS();
