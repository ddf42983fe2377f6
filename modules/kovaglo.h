// KOVAGLO: everything that more than one module reads or writes.
//
// The built-in settings (options, serial line parameters, time zone,
// colours), the table of fixed CAT commands, the message texts, and the
// shared variables: the serial receive rings and their indexes, the state of
// the current CAT transaction, the radio status record, the data files and
// the flags the screens pass to one another.  One process-wide instance of
// each, reached directly by name.
//
// Settings start with their built-in values; only TIMEZONE, HOSTUTC, TZ,
// SCREENSEG (start-up), CLOCKFLAG (CAT transactions), FREQERRORFLAG (the
// band check) and TNC (the loader's start) change while a program runs.  The variables
// from CLEARIT to LIFO form the block that ZEROVARIABLES clears; ECHO and
// MEMARRAY lie outside it and are preset by the program's start.
//
// The interrupt handlers (serial receive, timer tick) share the ring indexes
// and CLOCKFLAG with the main program.  Each index has one writer; the
// handlers run between the main program's steps (see pc/machine.h), so no
// lock is needed.
#pragma once

#include <array>
#include <cstdint>

#include "modules/pstring.h"
#include "pc/text_file.h"
#include "pc/vectors.h"

// ------------------------------------------------------------------ types

using Integer = std::int16_t;
using Word = std::uint16_t;
using Byte = std::uint8_t;
using Char = unsigned char;
using Real = double;

using STRING5 = PString<5>;    // one CAT command: four parameter bytes, then the instruction
using STRING86 = PString<86>;  // one radio status block
using CIRCBUFFER = std::array<Char, 1024>;  // one serial receive ring, slots 0..1023

// A far code address: an interrupt handler as the vector table holds it.
using FARPOINTER = pc::InterruptHandler;

// An array indexed FIRST..LAST, as the record layouts count.
template <typename T, int FIRST, int LAST>
struct RangedArray {
    std::array<T, LAST - FIRST + 1> items{};
    T& operator[](int i) { return items[static_cast<std::size_t>(i - FIRST)]; }
    const T& operator[](int i) const { return items[static_cast<std::size_t>(i - FIRST)]; }
};

// ------------------------------------------------------------------ identity
// VERSION, TONEENC and MODULE70B differ between the two programs: each
// program defines them with its own values; the rest are defined here.

extern const PString<14> VERSION;
extern const PString<9> CREDIT;
extern const PString<13> RIG;

// ------------------------------------------------------------------ options

extern bool TEST;       // no radio: the status block comes from UPDATE.DUM
extern bool ONEWAY;     // the echo is taken as equal to the command
extern bool SETSEL;     // the operator screens ask; off: fixed test values and diagnostics
extern bool TONEENC;    // the CTCSS tone module is fitted
extern bool MARS;       // every frequency between 50 and 450 MHz passes the band check
extern bool MODULE6;    // band modules fitted
extern bool MODULE2;
extern bool MODULE70A;
extern bool MODULE70B;
extern bool TNC;        // a TNC is on the terminal port and that port is in use

// ------------------------------------------------------------------ serial line parameters

extern const Integer RPARITY, RDATABITS, RSTOPBITS;
extern const Integer TPARITY, TDATABITS, TSTOPBITS;
extern const Integer DLAB, DTR, RTS, OUT2;
extern const Integer OCW1, OCW2;
extern const Word RADIORATE, TERMRATE;
extern const Integer RICD, TICD;

// ------------------------------------------------------------------ clock and time zone

extern const Integer TIMERINT;
extern Integer TIMEZONE;
// The clock's universal time is the host's own (no zone code was named on
// the command line), not local time plus TIMEZONE hours.
extern bool HOSTUTC;
extern bool CLOCKFLAG;
extern bool FREQERRORFLAG;
extern const Char NUL;
extern PString<255> TZ;

// ------------------------------------------------------------------ screen

extern Word SCREENSEG;

// Colours: as text colours, above 15 means the low four bits blinking; as
// backgrounds, the low three bits; as direct video attributes, a full byte.
extern const Integer DFG, DBG, PFG, RFG, SFG, EFG, EBG, SBA, CLA, FKA, BFG, BBG, TRFG, TTFG;

// ------------------------------------------------------------------ CAT commands
// A command is four parameter bytes, then its instruction byte.  The fixed
// commands are below; the rest are built at run time from NUL3STRING, a
// parameter byte and the instruction (KOVAUTIL).

// The instructions.
constexpr Byte CATINSTRUCTION = 0x00;      // CAT on (parameter 00), CAT off (01)
constexpr Byte CHECKINSTRUCTION = 0x01;    // status check
constexpr Byte UP10HZINSTRUCTION = 0x02, DN10HZINSTRUCTION = 0x03;
constexpr Byte STEPUPINSTRUCTION = 0x04, STEPDNINSTRUCTION = 0x05;  // the step in parameters 3 and 4
constexpr Byte BANDUPINSTRUCTION = 0x06, BANDDNINSTRUCTION = 0x07;
constexpr Byte FREQINSTRUCTION = 0x08;     // set frequency: the four FREQSET bytes as parameters
constexpr Byte SELECTINSTRUCTION = 0x09;   // VFO A, VFO B or memory operation
constexpr Byte SETTINGINSTRUCTION = 0x0A;  // by its parameter: memory channel, mode, band mode, the toggles
constexpr Byte ACKINSTRUCTION = 0x0B;      // acknowledge: carry out the command just echoed
constexpr Byte TONEINSTRUCTION = 0x0C;     // tone set: the Q byte, then the two tone bytes

// The reply lengths a command asks for (its STATUSUPDATESIZE): the reply
// brings that many of the status record's last positions.
constexpr Integer SHORTREPLY = 5;    // 10 Hz and steps, band up and down, selections, set frequency
constexpr Integer MODEREPLY = 8;     // memory channel, mode
constexpr Integer TOGGLEREPLY = 26;  // split, clarifier, memory to VFO, clarifier clear, band mode, tone set
constexpr Integer FULLREPLY = 86;    // CAT on and off, status check, VFO to memory, swap: the whole record

extern const STRING5 CATON, CATOFF, CHECK, UP10HZ, DN10HZ, BANDUP, BANDDN;
extern const STRING5 SPLITTOG, CLARTOG, MTOV, VTOM, SWAP, ACLR, ACKSTRING;
extern const PString<3> NUL3STRING;

// ------------------------------------------------------------------ messages

extern const PString<32> TITLE;
extern const STRING86 COMERR, CTCSSERR, FREQERR, CMDERR, TFILEERR;

extern const STRING5 ECHOPRESET;
extern const PString<16> HEXDIGITS;
extern const PString<10> DECDIGITS;

// ------------------------------------------------------------------ shared variables
// The block cleared by ZEROVARIABLES, in declaration order.

extern Byte CLEARIT;
extern Byte TICCOUNT;
extern Word RCOMBASE, TCOMBASE;
extern CIRCBUFFER RBUFFER, TBUFFER;
extern Integer RLASTREAD, TLASTREAD;
extern Integer RLASTSAVED, TLASTSAVED;
extern Integer XBIT, YBIT;
extern Integer BARPOS, PAGE;
extern Integer DATAFILEREC;
extern Integer RADIOPORT, TERMPORT;
extern Integer RCOMVEC, TCOMVEC;
extern Integer RIRQM, TIRQM;
extern FARPOINTER OLDRCOMVEC, OLDTCOMVEC;
extern FARPOINTER OLDVECTOR;
extern bool MAIN;
extern bool ECHOVALID;
extern bool REPEATER;
extern bool DOWNFLAG;
extern bool QUITFLAG;
extern Real SELFREQ;
extern STRING5 INST;
extern STRING86 UPDATE;
// Positions in UPDATE: the flag byte, the memory number byte and the first
// positions of the channel blocks (frequency in the block's positions 0-3,
// then the tone code, then the mode byte).
constexpr Integer FLAGBYTE = 1, MEMORYNUMBER = 8;
constexpr Integer OPERATINGBLOCK = 2, CLARIFIERBLOCK = 9, VFOABLOCK = 15, VFOBBLOCK = 21;
constexpr Integer TONEOFFSET = 4, MODEOFFSET = 5;
constexpr Integer MEMORYBLOCK(Integer M) { return static_cast<Integer>(27 + 6 * M); }
// The bits of the flag byte.
constexpr Byte PTTBIT = 0x01, GENCOVERAGEBIT = 0x02, INHIBITBIT = 0x04, SPLITBIT = 0x08;
constexpr Byte VFOBBIT = 0x10, MEMRECALLBIT = 0x20, CLARIFIERBIT = 0x40, CATSYSTEMBIT = 0x80;
extern pc::TextFile UPDATEFILE;
extern pc::TextFile Y767MEMDATAFILE;
extern pc::TextFile Y767VFODATAFILE;
extern PString<76> Y767MEMFILEPARAMS;
extern RangedArray<Char, 1, 86> LIFO;

// Outside the block.
extern RangedArray<Char, 1, 5> ECHO;
extern RangedArray<PString<70>, 1, 100> MEMARRAY;
// Which ports SETUPSERIALPORT has opened and COMMEXITPROC has not yet closed.
extern bool RPORTOPEN, TPORTOPEN;
// CAT on's acknowledge has gone out and CAT off's reply has not come in
// since: the radio is under CAT control.  An operation abandoned meanwhile,
// and an orderly end of the program, switch CAT off first (CATEXITPROC).
extern bool CATLINKON;
// The same, except that a CAT off given up does not clear it: while it is
// set with CATLINKON clear, the radio may have been left under CAT control.
extern bool CATOFFPENDING;
// A CAT failure screen is showing: the radio did not answer a command.
extern bool CATFAILURE;

// Hooks that a module higher up installs while it needs them (none
// otherwise), the way a resident program hooks a vector:
// what may run while a screen waits for a key (KOVAUTIL's key input calls
// it after each key test that found none: the bridge's changes);
extern void (*KEYWAITPROC)();
// what the screen on show draws from the status record, for a change
// carried out while it waits to draw again (none: the header panel);
extern void (*RECORDVIEW)();
// what follows each command the radio took, with INST sent and UPDATE as
// its reply of REPLYLENGTH bytes left it (the bridge's picture of the radio).
extern void (*CATTAKENPROC)(Integer REPLYLENGTH);

// The rig-control bridge (modules/kovarig.h): whether it is listening, the
// vectors it hooked, and each network client's place.
// A change a client asked for, which the main menu carries out.
// The VFO a client named for a frequency or a mode: VFO A, VFO B or
// memory operation as VFO selection numbers them, or none (the radio's
// current channel).
constexpr Byte RIGCURRVFO = 3;
struct RIGREQUEST {
    Char KIND = 0;        // 0: none; 'F' frequency, 'M' mode, 'V' VFO, 'S' split, 'E' memory, 'C' tone,
                          // 'I' transmit frequency, 'X' transmit mode, 'H' a memory channel written
    Byte VFO = RIGCURRVFO;  // 'F', 'M': the VFO named
    Byte PARAM = 0;       // the VFO's parameter, the memory channel ('E', 'H'), split on (1), the Q byte
    Byte MODE = 0;        // 'M', 'X', 'H': the set-mode command's parameter
    PString<10> FREQSET;  // 'F', 'I', 'H': the four bytes of the set-frequency command
    bool DATA = false;    // 'M', 'X', 'H': MODE named by its data mode (PKTUSB, ...)
    Real TONE = 0;        // 'C': the tone in Hz
    Char SEPARATOR = 0;   // an extended reply's record separator; 0: the default replies
    PString<80> HEADER;   // an extended reply's first record, the command as received
};
constexpr Integer RIGMAXPLACES = 8;
constexpr Integer RIGLINELENGTH = 100;
struct RIGPLACE {
    std::uint32_t CONNECTION = 0;  // the connection this state belongs to; 0: none
    PString<RIGLINELENGTH> LINE;   // the line being received
    bool OVERLONG = false;         // the line ran past RIGLINELENGTH: the rest of it is skipped
    bool HELD = false;             // LINE is whole and waits until REQUEST has been answered
    RIGREQUEST REQUEST;            // the change waiting to be carried out, or being carried out
    PString<255> OWED;             // the reports of the client's own changes it took the place of
    bool RUNNING = false;          // the main menu is carrying it out
    std::uint32_t DEADLINE = 0;    // the BIOS tick count at which it stops waiting
    Word ORDER = 0;                // the order in which the waiting changes came
};
extern bool RIGBRIDGE;
// The program's start-up is still reading the radio for the first time.
extern bool RIGSTARTING;
extern FARPOINTER OLDNETVEC, OLDRIGTICKVEC;
extern Word RIGORDER;
extern RangedArray<RIGPLACE, 1, RIGMAXPLACES> RIGPLACES;
// What the bridge answers from: the status record as the radio's replies
// and the commands it took since its last whole reply make it.  Between a
// CAT on and its CAT off UPDATE holds the radio's state of before the
// bracket in its leading positions; this holds what the radio was told.
extern STRING86 RIGPICTURE;
// Timer ticks since the radio last sent its whole record (counted by the
// bridge's tick, and held at its largest value), and whether a client has
// asked a question since.
extern std::uint32_t RIGRECORDAGE;
extern bool RIGASKED;
// How many ticks the last reading for the clients took (CAT on and CAT off).
extern std::uint32_t RIGREFRESHTICKS;
// The data modes the clients set (PKTUSB on USB, ...): for each channel
// (0 VFO A, 1 VFO B, 2 + m memory m) the mode code it was set on plus one,
// 0 for none.  The radio has no data modes of its own; its USB, LSB and FM
// are its data path, and a client that asked for one of them reads it back.
constexpr Integer RIGCHANNELS = 12, RIGCHANNELMEMORY = 2;
extern RangedArray<Byte, 0, RIGCHANNELS - 1> RIGDATAMODES;

// Clears every variable of the block: numbers 0, flags false, texts empty,
// files closed.
void ZEROVARIABLES();
