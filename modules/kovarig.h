// KOVARIG: the rig-control bridge.
//
// While kova holds the radio's port, loggers and digital-mode programs reach
// the radio through kova instead: they speak the rigctld text protocol (the
// NET rigctl model of the common rig-control library) to the network
// listener that KOVA_RIGCTLD sets up.  One command a line; the default
// replies are the values, one a line, or "RPRT n" (0 done, negative the
// library's error code); a line that starts with "+" (records on lines of
// their own) or with ";", "|" or "," (records ended by that character) asks
// for the extended reply: the command's long name and arguments, the values
// as "Key: value", then "RPRT n".
//
// Queries are answered at once from RIGPICTURE, what the radio was told
// (modules/kovarig_picture.cpp), without any radio traffic, also while a
// screen is open or a CAT transaction runs:
//   f  frequency (Hz)        m  mode and passband      v  VFO (VFOA VFOB MEM)
//   s  split and TX VFO      i  TX frequency           x  TX mode and passband
//   t  PTT (0 or 1)          e  memory channel         c  CTCSS tone (0.1 Hz)
//   h  a memory channel: frequency, mode, passband, tone
//   \get_vfo_info VFO  \chk_vfo 0  \dump_state  \get_powerstat
//   \get_lock_mode  \dump_caps  \set_vfo_opt 0  q (quit, answered RPRT 0)
// f, m, F and M may name a VFO in front of their arguments (VFOA, VFOB, MEM
// for reads, currVFO), as the protocol's VFO mode writes them; without one
// they act on the current channel.  The transmit VFO of i, x, I and X is
// the one a split transmits on (RIGTXVFO).  The radio has no command that
// keys its transmitter: T is answered RPRT -11 (not available), and the
// state dump says the rig keys no PTT, so that a client keys it its own way.
// Changes are checked at once (a frequency outside the bands, a mode,
// VFO, channel or tone the radio does not have: RPRT -1, or RPRT -11 for a
// mode of the library's the radio lacks; no traffic), then carried out
// between keys with the operations of the keys that do the same
// (modules/kovaops.h):
//   F  VFO A selected and set (key 1 without its questions); F VFOA or
//      F VFOB: that VFO selected and set, the selection given back
//   I  the TX VFO set so     X  the TX VFO's mode so
//   M  the mode (key 5); M VFOA or M VFOB: that VFO's.  PKTUSB, PKTLSB and
//      PKTFM are the radio's USB, LSB and FM, and read back so (RIGDATAMODES)
//   V  VFO A, VFO B or memory (key 3)
//   E  a memory channel and memory operation (key 4)
//   H  a memory channel stored as a memory datafile's record (key 7)
//   S  split on (receive VFO A, transmit VFO B) or off (F5)
//   C  a tone of the tone table (key 6)
// A change is carried out whenever the program waits for a key with the
// radio off CAT: at the main menu (RIGMENUWAIT) and in every screen that
// waits so (RIGBETWEENKEYS, KOVAUTIL's key waits), the operator's key always
// first, and the screen then shows the new record as far as it shows it;
// also while the terminal is too small to show the screen.
// Where the operator's own sequence holds CAT on (the mode screen after a
// new frequency, the repeater display) it waits for the sequence to end.
// The reply comes when the sequence has ended, the record whole again: a
// query right after it reads the new state.  A change waits at most
// RIGWAITTICKS, the time-out the state dump gives the client; then it is
// given up with RPRT -5.  A change the record already shows is answered at
// once without traffic, but only when the record is at most RIGFRESHTICKS
// old.  A newer change of the same kind (a frequency or a mode set by the
// same command for the same VFO) takes the place of one still waiting,
// which is answered RPRT 0.  A radio that does not answer abandons the
// change as it abandons a key's operation: RPRT -6, as soon as its failure
// screen shows; so is every change that waits or comes while it shows.
//
// The radio's own panel: while a client asks and the main menu waits with
// nothing to do, the record is read again (CAT on and CAT off, each of
// which answers the whole record) once it is pc::net_refresh_s() old (and
// RIGREFRESHSPACING times as old as the last reading took), and the title
// area shows what it brought.
//
// The clients: the listener raises interrupt line 5 when a client connects,
// sends or goes away; RIGINTERRUPT reads each client's bytes into its line
// and answers each complete line.  Behind a waiting change a client's next
// line is read only to see whether it takes that change's place; any other
// line waits until the change has been answered, so the replies keep the
// order of the commands.  Lines longer than RIGLINELENGTH, bytes that are not
// printable text and unknown commands are answered with an error; a line
// that opens a web request closes the connection with nothing carried out;
// nothing a client sends reaches the screen or the radio unchecked.
// RIGTICK, hooked on the timer tick after the clock, gives up changes whose
// time is over and counts how old the record is (RIGRECORDAGE).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "modules/kovaglo.h"

// The error codes of the protocol.
constexpr Integer RIGOK = 0, RIGEINVAL = -1, RIGENIMPL = -4, RIGETIMEOUT = -5, RIGEIO = -6, RIGENAVAIL = -11;

// The listener's interrupt: line 5 of the interrupt controller.
constexpr Integer NETVECTOR = 0x0D, NETIRQM = 0x20;
// The time-out the state dump gives the client library, and how long a
// change waits to be carried out: never given up before the client would
// give up on it, 15 s of timer ticks (18.2 a second).
constexpr Integer RIGTIMEOUTMS = 15000;
constexpr std::uint32_t RIGWAITTICKS = 274;
// A record this many ticks old (one second) still tells whether a change is
// made already.
constexpr std::uint32_t RIGFRESHTICKS = 18;
// The radio is read again for the clients no sooner than this many times as
// long after the last reading as that reading took: about 0.9 s with prompt
// timing (under the 5 s the refresh period gives by default), 3.5 s with the
// prescribed waits, so that the radio's panel, locked while CAT is on, is
// free more than nine tenths of the time.
constexpr std::uint32_t RIGREFRESHSPACING = 5;

// A reply being put together, sent as one piece.
struct RIGREPLY {
    std::array<char, 2048> BYTES{};
    std::size_t LENGTH = 0;

    void ADD(std::string_view TEXT);
    std::string_view TEXT() const { return {BYTES.data(), LENGTH}; }
};

// --- The protocol: lines in, replies out, on the status record
enum class RIGACTION { ANSWERED, CHANGE, QUIT, LATER };
// One line from a client, without its line end.  A query or a refused line
// is answered into REPLY; a change is checked and given back in REQUEST
// (REPLY empty); "q" asks to close the connection.  An empty line is
// nothing (ANSWERED, REPLY empty).  While the program's start-up reads the
// radio (RIGSTARTING), a query of the record or a change is LATER: nothing
// is answered, and the line is given again once the record is there.
RIGACTION RIGCOMMAND(const PString<RIGLINELENGTH>& LINE, RIGREQUEST& REQUEST, RIGREPLY& REPLY);
// Whether LINE opens a web request (a method such as GET or POST, a blank,
// its target): what a web page made a browser send, whose further lines
// must never reach the radio.  The connection is closed at once.
bool RIGWEBREQUEST(const PString<RIGLINELENGTH>& LINE);
// The reply that ends a change: its header in an extended reply, RPRT CODE.
void RIGREPORT(const RIGREQUEST& REQUEST, Integer CODE, RIGREPLY& REPLY);

// --- The picture of the radio the bridge answers from, and what it tells
// After each command the radio took (CATTAKENPROC): RIGPICTURE as the
// command and its reply of REPLYLENGTH bytes leave it.
void RIGTOLD(Integer REPLYLENGTH);
// The VFO the radio works on by a record's flag byte, as VFO selection
// names it: VFOA, VFOB or MEMORYOPERATION (memory recall comes first); and
// by RIGPICTURE's.
Byte RIGVFOOF(const STRING86& RECORD);
Byte RIGVFO();
// Whether a memory number (the record's, a command's parameter) names one
// of the radio's memory channels 0-9.
constexpr bool RIGMEMORYNUMBER(Byte NUMBER)
{
    return NUMBER <= 9;
}
// The VFO a split transmits on: VFO B, or VFO A while split receives on VFO B.
Byte RIGTXVFO();
// The channel of RIGDATAMODES whose block in the record is BLOCK (a VFO's,
// a memory's, or the operating block: the channel the radio works on); -1
// for a memory number that names none.
Integer RIGCHANNELOF(Integer BLOCK);
// The block of a channel of RIGDATAMODES.
constexpr Integer RIGCHANNELBLOCK(Integer CHANNEL)
{
    return CHANNEL == 0 ? VFOABLOCK : CHANNEL == 1 ? VFOBBLOCK : MEMORYBLOCK(static_cast<Integer>(CHANNEL - RIGCHANNELMEMORY));
}

// --- The bridge in the program
// Start, with the clock, before the radio is initialised: when the listener
// is there, hooks its interrupt and the timer tick and opens its line; the
// clients' questions about the bridge are answered at once, those about the
// radio wait until RIGSTARTED (or a failure screen shows).  Without the
// listener nothing changes at all.
void RIGSTART();
// The radio's initialisation has ended: the lines that waited for it are
// answered.
void RIGSTARTED();
// Puts the vectors and the interrupt line back; also an exit procedure.
void RIGSTOP();
void RIGINTERRUPT();
void RIGTICK();
// The main menu's wait for its key: until a key is waiting, the changes the
// clients asked for are carried out, the oldest first, and the radio's
// record is read again when it is due.  An abandoned CAT operation is
// answered, then goes on as always (OPERATIONABANDONED).
void RIGMENUWAIT();
// A screen's wait for a key (KEYWAITPROC): the oldest waiting change
// carried out, if the radio is off CAT, and the screen's view of the record
// drawn again (RECORDVIEW), the key bar and the console as they were.
void RIGBETWEENKEYS();
