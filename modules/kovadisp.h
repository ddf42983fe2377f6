// KOVADISP: the screen toolkit.
//
// Every screen is drawn on one fixed 80 x 25 layout: a double-line frame
// around rows 1-24; the title area in rows 1-4, split at columns 18 and 63
// into the header panel (frequency, active channel, mode), the program and
// screen titles, and the clock with the CAT indicators; the divider on row 5;
// the work window at columns 2-79, rows 6-23; the key bar on row 25 with its
// caption in the frame's lower edge.
//
// The layout pieces (KEYBAR, DRAWFRAME, DRAWLINE, DIVIDER, FREQBOX) write
// straight into video memory with full attribute bytes and leave the console
// window, cursor and colours alone; CENTERTEXT and the value displays write
// through the console in the current window and return to DFG on DBG.
//
// The value displays turn fields of the radio status record into text: a
// frequency, a mode, a CTCSS tone, the memory channel table, the eight status
// flags, the header panel, and the lines of the VFO database list.
#pragma once

#include "modules/kovaglo.h"

// --- Layout
void KEYBAR(PString<255> CODE);
void CENTERTEXT(STRING86 TEXT, Integer ROW);
void DRAWFRAME(Integer X1, Integer X2, Integer Y1, Integer Y2);
void DRAWLINE(PString<255> KIND, Integer X1, Integer X2, Integer Y1, Integer Y2, Integer ATTR, Char CH);
void DIVIDER();
void FREQBOX();
// The work area as the console window: columns 2-79, rows 6-23.
void WORKWINDOW();

// --- Radio value displays
void HEADERLINE();
void SHOWFREQ(STRING86 REC, Integer POS, Integer COL, Integer ROW);
void SHOWMODE(STRING86 REC, Integer POS, Integer COL, Integer ROW);
void SHOWTONE(STRING86 REC, Integer POS, Integer COL, Integer ROW);
void SHOWMEMORIES(Integer FIRST, Integer LAST, Integer ROW, Integer FREQCOL, Integer MODECOL, Integer TONECOL);
void SHOWSTATUSFLAGS();
void LISTRECORDS(Integer PAGENUMBER, Integer RECORD, Integer COUNT);

// The tone frequency in Hz that a status record's tone code stands for;
// 0.0 for a code that names no tone.
Real TONEFREQUENCY(Byte CODE);
// The three-letter text of a mode code (the low three bits of a mode byte);
// empty for 6 and 7.
PString<3> MODETEXT(Byte MODEBYTE);
