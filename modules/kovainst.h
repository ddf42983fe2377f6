// KOVAINST: the operator screens.
//
// The main menu is the hub: it draws the list of operations, reads one key
// and runs the screen or the short CAT sequence for it, then returns; the
// main loop calls it again, so it is drawn afresh after every operation.
// With the rig-control bridge listening (modules/kovarig.h), a change that
// a network client asked for takes the place of a key: the menu carries it
// out instead and returns.
// The band mode and operating mode screens each send one command for one
// key; the tuning-step screen steps and scans with a typed step size; the
// CTCSS screen sets a tone from its table.  The status update screen shows
// the whole status record field by field; the title panel draws the fixed
// furniture of the screen at start-up.
#pragma once

#include "modules/kovaglo.h"

void MAINMENU();

// Ham bands or general coverage; the operating mode (also run by the set
// frequency screen).
void BANDMODESCREEN();
void MODESCREEN();
// The set-mode command with PARAM (10h plus the mode code) inside its own
// CAT on and off.
void SETMODE(Byte PARAM);
// Function key F5: VFO A selected and the split toggled, inside one CAT on
// and off, with the busy prompt showing.
void SPLITTOGGLE();

// The programmed tuning step: single steps, and scans in the direction
// DOWNFLAG says until a key is waiting.
void STEPSCREEN();
void STEPSCAN(PString<2> STEPSET);

void CTCSSSCREEN();
// The tone TONE (Hz, one decimal) set with the Q byte (01h: high Q), inside
// its own CAT on and off.
void SETTONE(Real TONE, Byte Q);
void STATUSSCREEN(STRING5 COMMAND);
void STATUSPAGE(STRING86 S);
void TITLEPANEL();
// The title area's two separators, at columns 18 and 63 from row 1 to 5.
void TITLESEPARATORS();
