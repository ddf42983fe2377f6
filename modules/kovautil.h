// KOVAUTIL: the utilities every screen leans on.
//
// Frequency text and BCD conversions: the radio takes and reports every
// frequency as four packed-BCD bytes, least significant digit pair first;
// operators and datafiles give it as decimal text.  The stages of one
// frequency, 145.03075 MHz:
//   FREQTUNE  145.03075    MHz as a real number
//   FREQINT   "14503075"   8 digits in units of 10 Hz
//   LSDFREQ   "75305014"   the four digit pairs in reverse order
//   FREQSET   75 30 50 14  one packed-BCD byte per pair, as sent
//
// The band check refuses a frequency the radio cannot tune with the fitted
// band modules, before anything is sent.
//
// Alarms, key input and direct screen writes: the speaker sounds, the error
// message routine, the key reader of the menus, and the writer straight
// into video memory that draws frames, key bars, the in-place alarm and the
// clock.  SCREENWRITE is also called from the timer-tick interrupt, so it
// keeps all its working state on its own stack.
#pragma once

#include "modules/kovaglo.h"

// --- Frequency text and BCD conversions
PString<255> MULTSTRING(Integer MULT, Char CH);
PString<10> MAKELSDMSD(PString<255> FREQINT, Integer N);
PString<10> FREQPARM(PString<255> LSDFREQ, Integer N);
Char TRANSLATE(Byte BCDIN);
Integer BCDTOINT(Byte B);
// The block in reverse order: a reply as received becomes the status record.
STRING86 FIFO(STRING86 BLOCK);
// The commands built at run time: NUL3STRING, a parameter byte and the
// instruction; and the set-frequency command, the four FREQSET bytes and 08.
STRING5 BUILDCOMMAND(Byte PARAM, Byte INSTRUCTION);
STRING5 FREQCOMMAND(PString<10> FREQSET);
// A typed frequency: the blanks around FREQSTRING are dropped, and what is
// left must be plain digits with at most one decimal point; its value in MHz
// comes back in FREQTUNE (an empty entry reads 0).  Anything else (a sign,
// an exponent, a letter, a second point) spells no frequency: false.  The
// digits are later taken from the text itself, so a text whose value and
// digits could disagree is never let through.
bool FREQFROMTEXT(PString<10>& FREQSTRING, Real& FREQTUNE);
// FREQINT of a checked frequency text, from its digits rather than its value,
// so that decimals past the fifth are cut, not rounded: the leading "0"s and
// the point are removed from FREQSTRING (the diagnostic display shows what
// is left), the whole-MHz digits are right-aligned in three places and the
// fraction is padded with "0"s.
PString<8> MAKEFREQINT(PString<10>& FREQSTRING);

// --- Band limits
void CHECKFREQ(Real FREQTUNE);
void FREQENTRYERROR();
void BANDPLAN();

// --- Alarms, key input and direct screen writes
void BEEP(Integer PITCH);
void WARBLE(Integer HIFREQ, Integer LOFREQ);
void ERRORALARM(STRING86 ERRORSTR, Integer COL, Integer ROW);
void GETKEY(Char& KEY);
// A function or cursor key arrives as 0 and then its scan code, which the
// screens compare as a character (typing that character acts the same).
constexpr Char F1KEY = ';', F2KEY = '<', F3KEY = '=', F4KEY = '>', F5KEY = '?';
constexpr Char F6KEY = '@', F7KEY = 'A', F8KEY = 'B', F9KEY = 'C', F10KEY = 'D';
constexpr Char HOMEKEY = 'G', UPKEY = 'H', PGUPKEY = 'I', LEFTKEY = 'K', RIGHTKEY = 'M';
constexpr Char ENDKEY = 'O', DOWNKEY = 'P', PGDNKEY = 'Q';
constexpr Char ENTERKEY = 13, ESCKEY = 27;
void WAITKEY();
// One line from the keyboard with echo at the cursor, ended by Enter: the
// first MAXLENGTH characters are taken, and what is typed past them is
// neither echoed nor kept.
PString<255> READLINE(Integer MAXLENGTH);
void SCREENWRITE(STRING86 S, Byte COL, Byte ROW, Integer ATTR);
void WRITEHEX(Byte B);
