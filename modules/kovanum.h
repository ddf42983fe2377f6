// KOVANUM: the frequency in big numerals, five rows high, across the bottom
// of the work area, drawn from SELFREQ (the frequency the last SHOWFREQ
// showed).  Only the filled cells of a glyph are written: callers clear the
// area first.
#pragma once

#include "modules/kovaglo.h"

void SHOWBIGFREQ(Integer ROW);
void BIGTEXT(Integer ROW, PString<255> TEXT);
void BIGDIGIT(PString<255> CH, Integer COL, Integer ROW);
void BIGDOT(Integer COL, Integer ROW, Integer KIND);
