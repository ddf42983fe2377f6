#include "modules/kovaglo.h"

// Both programs are built on this module.  The three built-in values in which
// they differ (VERSION, TONEENC, MODULE70B) are defined by each program.

// ------------------------------------------------------------------ identity

const PString<9> CREDIT = " by KOVA";
const PString<13> RIG = "for FT-767GX";

// ------------------------------------------------------------------ options

bool TEST = false;
bool ONEWAY = false;
bool SETSEL = true;
bool MARS = false;
bool MODULE6 = true;
bool MODULE2 = true;
bool MODULE70A = false;
bool TNC = true;

// ------------------------------------------------------------------ serial line parameters

const Integer RPARITY = 0;      // no parity
const Integer RDATABITS = 3;    // 8 data bits
const Integer RSTOPBITS = 4;    // 2 stop bits
const Integer TPARITY = 0;
const Integer TDATABITS = 3;
const Integer TSTOPBITS = 0;    // 1 stop bit
const Integer DLAB = 128;
const Integer DTR = 1;
const Integer RTS = 2;
const Integer OUT2 = 8;
const Integer OCW1 = 33;        // interrupt controller mask register (21h)
const Integer OCW2 = 32;        // interrupt controller command register (20h)
const Word RADIORATE = 24;      // 4800 baud
const Word TERMRATE = 96;       // 1200 baud
const Integer RICD = 20;        // ms after each byte to the radio
const Integer TICD = 12;        // ms after each byte to the TNC

// ------------------------------------------------------------------ clock and time zone

const Integer TIMERINT = 28;    // 1Ch, the user timer tick
Integer TIMEZONE = 5;
bool HOSTUTC = false;           // the universal time is the host's, not local time + TIMEZONE
bool CLOCKFLAG = true;
bool FREQERRORFLAG = false;
const Char NUL = 0;
PString<255> TZ = " EST ";

// ------------------------------------------------------------------ screen

Word SCREENSEG = 0;

const Integer DFG = 3;    // cyan
const Integer DBG = 0;    // black
const Integer PFG = 14;   // yellow
const Integer RFG = 2;    // green
const Integer SFG = 15;   // bright white
const Integer EFG = 31;   // blinking bright white
const Integer EBG = 4;    // red
const Integer SBA = 4;    // red on black
const Integer CLA = 31;   // bright white on blue
const Integer FKA = 31;   // bright white on blue
const Integer BFG = 0;    // black
const Integer BBG = 15;   // light grey
const Integer TRFG = 2;   // green
const Integer TTFG = 7;   // light grey

// ------------------------------------------------------------------ CAT commands

namespace {
constexpr STRING5 command(Char b1, Char b2, Char b3, Char b4, Char instruction)
{
    STRING5 s;
    s += b1;
    s += b2;
    s += b3;
    s += b4;
    s += instruction;
    return s;
}
}  // namespace

const STRING5 CATON = command(0x00, 0x00, 0x00, 0x00, CATINSTRUCTION);
const STRING5 CATOFF = command(0x00, 0x00, 0x00, 0x01, CATINSTRUCTION);
const STRING5 CHECK = command(0x00, 0x00, 0x00, 0x00, CHECKINSTRUCTION);
const STRING5 UP10HZ = command(0x00, 0x00, 0x00, 0x00, UP10HZINSTRUCTION);
const STRING5 DN10HZ = command(0x00, 0x00, 0x00, 0x00, DN10HZINSTRUCTION);
const STRING5 BANDUP = command(0x00, 0x00, 0x00, 0x00, BANDUPINSTRUCTION);
const STRING5 BANDDN = command(0x00, 0x00, 0x00, 0x00, BANDDNINSTRUCTION);
const STRING5 SPLITTOG = command(0x00, 0x00, 0x00, 0x30, SETTINGINSTRUCTION);
const STRING5 CLARTOG = command(0x00, 0x00, 0x00, 0x40, SETTINGINSTRUCTION);
const STRING5 MTOV = command(0x00, 0x00, 0x00, 0x50, SETTINGINSTRUCTION);
const STRING5 VTOM = command(0x00, 0x00, 0x00, 0x60, SETTINGINSTRUCTION);
const STRING5 SWAP = command(0x00, 0x00, 0x00, 0x70, SETTINGINSTRUCTION);
const STRING5 ACLR = command(0x00, 0x00, 0x00, 0x80, SETTINGINSTRUCTION);
const STRING5 ACKSTRING = command(0x00, 0x00, 0x00, 0x00, ACKINSTRUCTION);
const PString<3> NUL3STRING = std::string_view("\0\0\0", 3);

// ------------------------------------------------------------------ messages

const PString<32> TITLE = "KOVA Transceiver Control Program";
const STRING86 COMERR = " Is RS-232 Interface turned on? ";
const STRING86 CTCSSERR = " CTCSS Module not installed ";
const STRING86 FREQERR = " Frequency error ";
const STRING86 CMDERR = "  Command error  ";
const STRING86 TFILEERR = "  Cannot find UPDATE.DUM  ";

const STRING5 ECHOPRESET = "UUUUU";
const PString<16> HEXDIGITS = "0123456789ABCDEF";
const PString<10> DECDIGITS = "0123456789";

// ------------------------------------------------------------------ shared variables

Byte CLEARIT;
Byte TICCOUNT;
Word RCOMBASE, TCOMBASE;
CIRCBUFFER RBUFFER, TBUFFER;
Integer RLASTREAD, TLASTREAD;
Integer RLASTSAVED, TLASTSAVED;
Integer XBIT, YBIT;
Integer BARPOS, PAGE;
Integer DATAFILEREC;
Integer RADIOPORT, TERMPORT;
Integer RCOMVEC, TCOMVEC;
Integer RIRQM, TIRQM;
FARPOINTER OLDRCOMVEC, OLDTCOMVEC;
FARPOINTER OLDVECTOR;
bool MAIN;
bool ECHOVALID;
bool REPEATER;
bool DOWNFLAG;
bool QUITFLAG;
Real SELFREQ;
STRING5 INST;
STRING86 UPDATE;
pc::TextFile UPDATEFILE;
pc::TextFile Y767MEMDATAFILE;
pc::TextFile Y767VFODATAFILE;
PString<76> Y767MEMFILEPARAMS;
RangedArray<Char, 1, 86> LIFO;

RangedArray<Char, 1, 5> ECHO;
RangedArray<PString<70>, 1, 100> MEMARRAY;
bool RPORTOPEN, TPORTOPEN;
bool CATLINKON;
bool CATOFFPENDING;
bool CATFAILURE;

void (*KEYWAITPROC)() = nullptr;
void (*RECORDVIEW)() = nullptr;
void (*CATTAKENPROC)(Integer REPLYLENGTH) = nullptr;

bool RIGBRIDGE = false;
bool RIGSTARTING = false;
FARPOINTER OLDNETVEC = nullptr, OLDRIGTICKVEC = nullptr;
Word RIGORDER = 0;
RangedArray<RIGPLACE, 1, RIGMAXPLACES> RIGPLACES;
STRING86 RIGPICTURE;
std::uint32_t RIGRECORDAGE = 0;
bool RIGASKED = false;
std::uint32_t RIGREFRESHTICKS = 0;
RangedArray<Byte, 0, RIGCHANNELS - 1> RIGDATAMODES;

void ZEROVARIABLES()
{
    CLEARIT = 0;
    TICCOUNT = 0;
    RCOMBASE = TCOMBASE = 0;
    RBUFFER.fill(0);
    TBUFFER.fill(0);
    RLASTREAD = TLASTREAD = 0;
    RLASTSAVED = TLASTSAVED = 0;
    XBIT = YBIT = 0;
    BARPOS = PAGE = 0;
    DATAFILEREC = 0;
    RADIOPORT = TERMPORT = 0;
    RCOMVEC = TCOMVEC = 0;
    RIRQM = TIRQM = 0;
    OLDRCOMVEC = OLDTCOMVEC = nullptr;
    OLDVECTOR = nullptr;
    MAIN = ECHOVALID = REPEATER = DOWNFLAG = QUITFLAG = false;
    SELFREQ = 0;
    INST = {};
    UPDATE = {};
    UPDATEFILE.close();
    Y767MEMDATAFILE.close();
    Y767VFODATAFILE.close();
    Y767MEMFILEPARAMS = {};
    LIFO = {};
}
