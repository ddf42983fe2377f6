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

// --- Characters of the PC character set that the screens draw
constexpr Char DIAMOND = 0x04;
constexpr Char RIGHTPOINTER = 0x10, LEFTPOINTER = 0x11;  // the triangles of a prompt frame
constexpr Char UPDOWNARROW = 0x12, UPARROW = 0x18, DOWNARROW = 0x19, RIGHTARROW = 0x1A, LEFTARROW = 0x1B;
constexpr Char LEFTRIGHTARROW = 0x1D;
constexpr Char LIGHTHORIZONTAL = 196, LIGHTVERTICAL = 179, LIGHTCROSS = 197, LIGHTUPLEFT = 217;
constexpr Char DOUBLEHORIZONTAL = 205, DOUBLEVERTICAL = 186;
constexpr Char DOUBLETOPLEFT = 201, DOUBLETOPRIGHT = 187, DOUBLEBOTTOMLEFT = 200, DOUBLEBOTTOMRIGHT = 188;
constexpr Char DOUBLETEERIGHT = 204, DOUBLETEELEFT = 185;              // the divider's ends
constexpr Char DOWNTEE = 209, UPTEE = 207;                             // single lines off a double one
constexpr Char RIGHTTEESINGLE = 199, LEFTTEESINGLE = 182;              // single lines off a double edge
constexpr Char POINTERSTART = 198;                                     // the left end of a value pointer
constexpr Char FULLBLOCK = 219, DARKSHADE = 178, MEDIUMSHADE = 177, LIGHTSHADE = 176;

// --- Screen positions
// The screens give every position as a screen column and row (1-80, 1-25).
// Console writes go through the current window, which must hold the
// position; PUTCELL writes straight into video memory.
void GOTOSCREEN(Integer COL, Integer ROW);
void WRITEAT(Integer COL, Integer ROW, STRING86 TEXT);
void PUTCELL(Char CH, Integer COL, Integer ROW, Integer ATTR);
// A pointer from a prompt to the value box at (COL, ROW) through the console:
// its left end, COUNT double lines and the arrowhead.
void DRAWPOINTER(Integer COL, Integer ROW, Integer COUNT);
// A screen's start: HEADING centred on row 4 of the title area, then the work
// area cleared and left as the console window, in DFG on DBG.
void NEWSCREEN(STRING86 HEADING);

// --- Layout
void KEYBAR(PString<255> CODE);
void CENTERTEXT(STRING86 TEXT, Integer ROW);
void DRAWFRAME(Integer X1, Integer X2, Integer Y1, Integer Y2);
void DRAWLINE(PString<255> KIND, Integer X1, Integer X2, Integer Y1, Integer Y2, Integer ATTR, Char CH);
void DIVIDER();
void FREQBOX();
// The frame's lower edge back on row 24 after the two-row key forms ("T",
// "V"): row 23 blank, row 24 the double line with its corners.
void LOWEREDGE();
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

// The three-letter text of a mode code (the low three bits of a mode byte);
// empty for 6 and 7.
PString<3> MODETEXT(Byte MODEBYTE);
