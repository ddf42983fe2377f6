// KOVAINST: the operator screens.
//
// The band mode and operating mode screens each send one command for one
// key; the tuning-step screen steps and scans with a typed step size; the
// CTCSS screen sets a tone from its table.  The status update screen shows
// the whole status record field by field; the title panel draws the fixed
// furniture of the screen at start-up.  The main menu that opens them is
// KOVAMENU's; the operations they share with the rig-control bridge are
// KOVAOPS's.
#pragma once

#include "modules/kovaglo.h"

// Ham bands or general coverage; the operating mode (also run by the set
// frequency screen).
void BANDMODESCREEN();
void MODESCREEN();

// The programmed tuning step: single steps, and scans in the direction
// DOWNFLAG says until a key is waiting.
void STEPSCREEN();
void STEPSCAN(PString<2> STEPSET);

void CTCSSSCREEN();
void STATUSSCREEN(STRING5 COMMAND);
void STATUSPAGE(STRING86 S);
void TITLEPANEL();
// The title area's two separators, at columns 18 and 63 from row 1 to 5.
void TITLESEPARATORS();
