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
// band modules, before anything is sent.  Its table of the radio's tuning
// ranges is also what the rig-control bridge tells its clients; beside it,
// the internal band plan of repeater offsets serves the repeater split, its
// display and the VFO database's offset records.  The CTCSS tone table is
// here for the screens, the bridge and the channel-list converter alike.
//
// Alarms, key input and direct screen writes: the speaker sounds, the error
// message routine, the console colours, the key reader of the menus, and
// the writer straight into video memory that draws frames, key bars, the
// in-place alarm, the band plan's rule and the clock.  SCREENWRITE is also
// called from the timer-tick interrupt, so it keeps all its working state on
// its own stack.
#pragma once

#include "modules/kovaglo.h"
#include "pc/pc.h"

// --- Frequency text and BCD conversions
PString<255> MULTSTRING(Integer MULT, Char CH);
// A whole number in decimal digits, with a "-" in front when negative.
PString<20> WHOLETEXT(long VALUE);
// A whole number in decimal digits, "0"s in front up to WIDTH.
PString<10> ZEROFILLED(long VALUE, Integer WIDTH);
// A number in decimal digits with DECIMALS of them after the point, rounded;
// empty for a number too large to write in 32 characters.
PString<32> DECIMALTEXT(Real VALUE, Integer DECIMALS);
// The FREQINT of a frequency in units of 10 Hz (0 to 99999999): the whole
// number, "0"s in front up to 8 digits.
PString<8> MAKEFREQINT(Real FREQ);
PString<10> MAKELSDMSD(PString<255> FREQINT, Integer N);
PString<10> FREQPARM(PString<255> LSDFREQ, Integer N);
Char TRANSLATE(Byte BCDIN);
Integer BCDTOINT(Byte B);
// The frequency in units of 10 Hz that the four packed-BCD bytes from
// REC[POS] on hold, most significant pair first (a channel block of the
// status record); a pair with a nibble above 9 reads as 00.
long BCDFREQ(STRING86 REC, Integer POS);
// The block in reverse order: a reply as received becomes the status record.
STRING86 FIFO(STRING86 BLOCK);
// The commands built at run time: NUL3STRING, a parameter byte and the
// instruction; and the set-frequency command, the four FREQSET bytes and
// FREQINSTRUCTION.
STRING5 BUILDCOMMAND(Byte PARAM, Byte INSTRUCTION);
// The select command: VFO A, VFO B or memory operation.
constexpr Byte VFOA = 0, VFOB = 1, MEMORYOPERATION = 2;
STRING5 SELECTCOMMAND(Byte CHOICE);
STRING5 FREQCOMMAND(PString<10> FREQSET);
// The settings commands that select memory channel CHANNEL (0-9) and the
// mode of the set-mode parameter PARAM (SETMODEBASE plus the mode code).
STRING5 MEMORYCOMMAND(Byte CHANNEL);
STRING5 MODECOMMAND(Byte PARAM);

// --- Datafile records
// The readers of both kinds of datafile, for both programs and the
// channel-list converter: the header skipped, then one line at a time (at
// most DATALINELENGTH characters, the rest of the line skipped; past the end
// an empty line), into Y767MEMFILEPARAMS or as a value.
constexpr Integer DATAHEADERLINES = 9;
constexpr Integer DATALINELENGTH = decltype(Y767MEMFILEPARAMS)::capacity;
void SKIPHEADER(pc::TextFile& DATAFILE);
void READDATALINE(pc::TextFile& DATAFILE);
PString<DATALINELENGTH> DATAFILELINE(pc::TextFile& DATAFILE);
// A line of a memory datafile holds a record only when it is longer than
// this; a shorter one leaves its channel alone.
constexpr Integer LONGESTNONRECORD = 26;
// The fields of a record line by column, the first and how many: where the
// loaders cut them and the channel-list converter writes them, in a memory
// datafile (.MEM), a VFO database (.DAT) or both.
struct RECORDCOLUMN {
    Integer FIRST, WIDTH;
};
constexpr RECORDCOLUMN FREQCOLUMN{1, 8};       // the frequency, 8 digits in 10 Hz units
constexpr RECORDCOLUMN TONECOLUMN{10, 2};      // .MEM: the tone number as shown (never sent)
constexpr RECORDCOLUMN MODECOLUMN{13, 1};      // the mode letter
constexpr RECORDCOLUMN DISPFREQCOLUMN{15, 7};  // the frequency as display text
constexpr RECORDCOLUMN OFFSETCOLUMN{23, 1};    // .DAT: "+" or "-" for a repeater offset
constexpr RECORDCOLUMN MEMDESCCOLUMN{25, 50};  // .MEM: identifier, description, offset, notes
constexpr RECORDCOLUMN DATDESCCOLUMN{25, 44};  // .DAT: identifier, description, notes
// A record line of a memory datafile, cut into its fields by column.
struct MEMRECORD {
    PString<10> FREQSTRING;
    PString<TONECOLUMN.WIDTH> TONE;
    Char MODE = ' ';
    PString<DISPFREQCOLUMN.WIDTH> DISPFREQ;
    PString<MEMDESCCOLUMN.WIDTH> DESC;
};
MEMRECORD CUTMEMRECORD(PString<DATALINELENGTH> LINE);
// A line of a VFO database as the browser holds it in MEMARRAY: filled up
// with blanks to 70 characters, or cut to 70.
PString<70> DATENTRY(PString<DATALINELENGTH> LINE);
// A VFO database entry cut into its fields by column; a blank frequency
// field is an empty record.
struct DATRECORD {
    PString<FREQCOLUMN.WIDTH> FREQSTRING;
    Char MODE = ' ';
    PString<DISPFREQCOLUMN.WIDTH> DISPFREQ;
    Char OFFSET = ' ';
    PString<DATDESCCOLUMN.WIDTH> DESC;
};
DATRECORD CUTDATRECORD(PString<70> ENTRY);
// Whether the record is empty (a blank frequency field): never sent.
bool EMPTYDATRECORD(const DATRECORD& RECORD);
// The repeater offset of a database record with an offset sign that
// receives on RECEIVE, both in whole units of 10 Hz: that of its band in
// REPEATERPLAN, or 0 outside them, where VFO B gets the receive frequency.
Real REPEATEROFFSET(Real RECEIVE);
// The radio's six modes by their code, which is the low three bits of a
// status record's mode byte and the set-mode command's parameter less 10h:
// the letter that names each in the datafiles, and the text the displays
// show for it.
struct MODENAME {
    Char LETTER;
    const char* TEXT;
};
constexpr Byte MODECOUNT = 6;
constexpr Byte SETMODEBASE = 0x10;
constexpr MODENAME MODENAMES[MODECOUNT] = {
    {'L', "LSB"}, {'U', "USB"}, {'C', "CW "}, {'A', "AM "}, {'F', "FM "}, {'K', "FSK"},
};
// The parameter of the set-mode command for a datafile's mode letter: L 10h,
// U 11h, C 12h, A 13h, F 14h, K 15h.  Any other character names no mode:
// false, and such a record is refused (as a parameter of instruction 0Ah its
// code would select another function of the radio).
bool MODEPARAM(Char LETTER, Byte& PARAM);
// The frequency in MHz that an 8-digit field in 10 Hz units spells; 0 when
// the field is not eight digits (a blank among them, a letter, a short line).
Real FIELDFREQ(PString<10> FREQSTRING);

// --- Numbers typed by the operator
// The text without its leading and trailing blanks.
PString<255> TRIMBLANKS(PString<255> TEXT);
// Whether the text is a plain decimal number: digits, at least one, with at
// most one point among them; no blank, sign or exponent.  Only such a text
// spells its digits the way the screens build command bytes from them.
bool PLAINDECIMAL(PString<255> TEXT);
// The value of a plain decimal number; 0 for any other text.
Real DECIMALVALUE(PString<255> TEXT);
// The text without its leading "0" characters; a "0" alone is kept.
PString<255> DROPLEADINGZEROS(PString<255> TEXT);
// The digits of a typed number aligned on its point, the way the screens
// build command bytes from the text rather than from its value: the first
// "." is removed from TEXT (which keeps the digits), the whole part is
// right-aligned in WHOLEPLACES places with "0"s in front, and the fraction
// is padded with "0"s or cut (not rounded) to LENGTH digits in all.
PString<8> ALIGNEDDIGITS(PString<255>& TEXT, Integer WHOLEPLACES, Integer LENGTH);

// --- CTCSS tones
// The CTCSS tones of the tone module in Hz, by the tone number the operator
// picks them with; numbers 34 to 42 are the high-Q tones.  The status
// record's tone code for tone number N is 63 - N.
constexpr Integer TONECOUNT = 42, FIRSTHIGHQTONE = 34;
extern const RangedArray<Real, 1, TONECOUNT> TONETABLE;
// The tone frequency in Hz that a status record's tone code stands for;
// 0.0 for a code that names no tone.
Real TONEFREQUENCY(Byte CODE);
// The tone number that the first two characters of TEXT spell, "01" to
// "42"; 0 for anything else.
Integer TONENUMBER(PString<255> TEXT);

// --- Band limits
// What the band check lets through: the MARS modification and the band
// modules as the built-in settings declare them.
struct BANDSETTINGS {
    bool MARS, MODULE6, MODULE2, MODULE70A, MODULE70B;
};
// The radio's tuning ranges, lowest first, in units of 10 Hz, bounds
// included: what the band check lets through, and what the rig-control
// bridge tells its clients the radio tunes.  Between two ranges that do not
// meet nothing is tuned, except, with the MARS modification, above 50 MHz.
// A range with a band module needs it (unless MARS) strictly between
// NEEDEDABOVE and NEEDEDBELOW: short of the range's top, and for module B
// of 70 cm from 148 MHz on, the extent of the radio's own test.
struct TUNINGRANGE {
    long LOWEST, HIGHEST;
    bool BANDSETTINGS::*MODULE;  // nullptr: none needed
    long NEEDEDABOVE, NEEDEDBELOW;
};
constexpr long MARSLOWEST = 5000000;
constexpr TUNINGRANGE TUNINGRANGES[] = {
    {10000, 2999999, nullptr, 0, 0},
    {5000000, 5400000, &BANDSETTINGS::MODULE6, 5000000, 5399999},
    {14400000, 14800000, &BANDSETTINGS::MODULE2, 14400000, 14799990},
    {14800000, 44000000, &BANDSETTINGS::MODULE70A, 14800000, 43999999},
    {44000000, 45000000, &BANDSETTINGS::MODULE70B, 14800000, 44999999},
};
// The internal band plan of repeater outputs by sub-band, in units of 10 Hz,
// bounds included, and where a repeater listens relative to its output: the
// repeater split's input and a database record's offset.  BAND names the
// band on its first sub-band, nullptr on the next ones; the sub-bands of a
// band meet, and the bands do not overlap.
struct REPEATERSUBBAND {
    long LOWEST, HIGHEST;
    long INPUTOFFSET;
    const char* BAND;
};
constexpr REPEATERSUBBAND REPEATERPLAN[] = {
    {2950000, 2970000, -10000, "10 Meters"},
    {5201000, 5299999, +100000, "6 Meters"},
    {5300000, 5400000, -100000, nullptr},
    {14460000, 14699999, -60000, "2 Meters"},
    {14700000, 14740000, +60000, nullptr},
    {44200000, 44499999, +500000, "70 Centimeters"},
    {44500000, 45000000, -500000, nullptr},
};
// The running program's own built-in settings.
BANDSETTINGS BUILTINBANDS();
// Whether the radio tunes FREQTUNE (MHz) with SETTINGS: the band check
// without its alarm, for a caller that tells of a refusal its own way.
bool WITHINBANDS(Real FREQTUNE, const BANDSETTINGS& SETTINGS);
// FREQERRORFLAG set, with the alarm, when the program's own settings refuse
// FREQTUNE; cleared when they accept it.
void CHECKFREQ(Real FREQTUNE);
void FREQENTRYERROR();
void BANDPLAN();

// --- Alarms, key input and direct screen writes
void BEEP(Integer PITCH);
void WARBLE(Integer HIFREQ, Integer LOFREQ);
void ERRORALARM(STRING86 ERRORSTR, Integer COL, Integer ROW);
// Console colours: FOREGROUND on BACKGROUND.
void COLOURS(Integer FOREGROUND, Integer BACKGROUND = DBG);
// The waits for a key let what KEYWAITPROC installs run meanwhile (with
// none installed they are the plain waits): after each key test that finds
// no key, so that a key typed meanwhile is always taken first.
// Whether a key is waiting, for a screen that tests between its own work.
bool KEYWAITING();
// Returns when a key is waiting: every read of a key waits here first.
void AWAITKEY();
// For as long as it lives, DRAW is what the screen shows of the status
// record (RECORDVIEW), drawn again after a change made while it waits.
struct RECORDSHOWN {
    explicit RECORDSHOWN(void (*DRAW)()) : PREVIOUS(RECORDVIEW) { RECORDVIEW = DRAW; }
    ~RECORDSHOWN() { RECORDVIEW = PREVIOUS; }
    RECORDSHOWN(const RECORDSHOWN&) = delete;
    RECORDSHOWN& operator=(const RECORDSHOWN&) = delete;
    void (*PREVIOUS)();
};
void GETKEY(Char& KEY);
// A function or cursor key arrives as 0 and then its scan code, which the
// screens compare as a character (typing that character acts the same).
constexpr Char F1KEY = ';', F2KEY = '<', F3KEY = '=', F4KEY = '>', F5KEY = '?';
constexpr Char F6KEY = '@', F7KEY = 'A', F8KEY = 'B', F9KEY = 'C', F10KEY = 'D';
constexpr Char HOMEKEY = 'G', UPKEY = 'H', PGUPKEY = 'I', LEFTKEY = 'K', RIGHTKEY = 'M';
constexpr Char ENDKEY = 'O', DOWNKEY = 'P', PGDNKEY = 'Q';
constexpr Char ENTERKEY = 13, ESCKEY = 27;
// The character in upper case (letters only): keys, and the codes typed on
// the command line.
Char UPCASE(Char KEY);
// Reads keys until one is among KEYS, either case (a scan code counts as the
// character with that code); returns it in upper case.  Every other key is
// ignored.
Char GETCHOICE(STRING86 KEYS);
void WAITKEY();
// One line from the keyboard with echo at the cursor, ended by Enter: the
// first MAXLENGTH characters are taken, and what is typed past them is
// neither echoed nor kept.
PString<255> READLINE(Integer MAXLENGTH);
// The segment of text video memory, for SCREENSEG: B000h when the BIOS
// reports video mode 7 (a monochrome adapter), otherwise B800h.
Word VIDEOSEGMENT();
// The BIOS count of timer ticks since midnight (18.2 a second), which
// wraps to 0 at BIOSTICKSPERDAY.
std::uint32_t BIOSTICKS();
constexpr std::uint32_t BIOSTICKSPERDAY = pc::bios_ticks_per_day;
void SCREENWRITE(STRING86 S, Byte COL, Byte ROW, Integer ATTR);
void WRITEHEX(Byte B);
