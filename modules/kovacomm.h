// KOVACOMM: the two serial ports, and what both programs' CAT transactions
// share.
//
// Serial ports.  Each port's 8250 controller is programmed register by
// register, its received-data interrupt is hooked, and every received byte
// is stored by the interrupt handler in the port's 1024-slot ring.  A ring
// is empty when its two indexes are equal; both sides advance their index
// first (1023 wraps to 0) and then use the slot, so the byte stored last is
// in the slot the "saved" index names.  While a port is open its handler
// alone advances the saved index, and the main program alone the read
// index; setting a port up (SETUPSERIALPORT, before its interrupt is
// unmasked), FLUSHRBUFFER (the radio ring) and ZEROVARIABLES at start-up
// put both indexes back to 0.
// The flush runs on the main program's path and waits for nothing, so no
// interrupt comes in the middle of it.  Sending is one byte into the
// transmit register; the callers wait a fixed time after each.
//
// Waiting for the radio.  After a block, the transaction waits a fixed time
// for the radio's answer to it (the echo, the status bytes) and then takes
// what the ring holds.  Where the host asks for prompt timing, that wait
// ends as soon as the bytes it is for have arrived, the fixed time being
// the time-out: the radio sends nothing more for the block, so the ring
// then holds what the whole wait would have left in it, and a silent,
// slow or short answer is judged as it always was.
//
// The CAT transaction.  Every action on the radio is one transaction: the
// 5-byte command is sent, the radio's echo of it is read back and compared,
// the acknowledge makes the radio carry it out, and the radio's reply (last
// record byte first) refreshes the status record UPDATE.  Each program has
// its own CATSEND and SENDIT under these names and links exactly one: the
// control program's (modules/kovacomm_cat.h, with the rest of its
// transaction) sends up to three times and after the third wrong or missing
// echo shows a failure screen and abandons the operation in progress.  The
// loader's (loader/kovacomm_tamber.cpp) sends once (its CAT off up to three
// times, the ring flushed before each), says "Bad echo from radio" and
// returns with ECHOVALID false.
#pragma once

#include "modules/kovaglo.h"

// --- Serial ports
void SETUPSERIALPORT(Word RATE, Integer COMPORT, Word COMVEC, Integer COMBASE, Integer IRQM, Char FUN);
void COMMEXITPROC();
void RINCOMING();
void TINCOMING();
void ENABLEINTERRUPTS();
bool RCHARREADY();
bool TCHARREADY();
Char RINCHAR();
Char TINCHAR();
void FLUSHRBUFFER();
void OUTCHAR(Char CH, Integer COMBASE);

// The standard assignments of the two serial ports: base address,
// interrupt vector and interrupt controller mask bit.
struct PORTASSIGNMENT {
    Integer PORT;
    Word BASE;
    Integer VECTOR;
    Integer IRQMASK;
};
constexpr PORTASSIGNMENT COM1PORT{1, 0x3F8, 0x0C, 0x10};
constexpr PORTASSIGNMENT COM2PORT{2, 0x2F8, 0x0B, 0x08};
// The radio's port variables (RADIOPORT, RCOMBASE, RCOMVEC, RIRQM) set to
// the assignment of the port it is on, and that port set up for the radio;
// the same for the TNC's (TERMPORT, TCOMBASE, TCOMVEC, TIRQM).
void ASSIGNRADIOPORT(const PORTASSIGNMENT& PORT);
void OPENRADIOPORT();
void ASSIGNTERMPORT(const PORTASSIGNMENT& PORT);
void OPENTERMPORT();

// --- What both transactions share
// The echo is the command's five bytes back, waited for as long as 15
// reply bytes (15 x 15 ms).
constexpr Integer ECHOLENGTH = 5;
constexpr Integer ECHOWAIT = 15;

// The echo of the last transaction as a text, and setting it from one.
STRING5 ECHOTEXT();
void SETECHO(STRING5 S);
// SENDIT's course, in two parts around what a program shows meanwhile.
// First BLOCK to the radio a byte at a time, RICD ms after each; the
// ring's saved index from which the radio's answer counts is returned.
// With FRESHECHO the ring is flushed as the last byte goes out: what came
// in before is no echo of the block but the late echo of an earlier try,
// which would pass for this one's (the radio echoes a block only once it
// has all of it).
Integer SENDBLOCK(STRING5 BLOCK, bool FRESHECHO);
// Then the wait of 15 x SUS ms for the radio's answer of EXPECTED bytes to
// BLOCK, sent since the ring's saved index stood at MARK.  With ECHOED the
// answer is the echo, which has arrived only once it is BLOCK: with prompt
// timing a wrong echo takes the full wait, as with the prescribed waits, so
// that a radio that took the block out of step (a block cut off by the
// program's end, a byte lost on the line) has dropped the rest of it before
// the next try.
void AWAITRADIO(STRING5 BLOCK, Integer MARK, Integer SUS, Integer EXPECTED, bool ECHOED);
// After the echo's wait: the echo bytes that have arrived into ECHO, in
// order, those that have not keeping their preset; whether the echo is the
// command INST, all of it.  A byte that has not arrived matches nothing:
// read from an empty ring it would give the slot's old byte, and a silent
// line would pass for the echo of CAT on, whose five bytes are all zero.
bool TAKEECHO();
// After a right echo: the acknowledge sent with the program's SEND (its
// SENDIT), then the N reply bytes into LIFO, taken from the ring without
// testing it (a byte that has not arrived reads as what its slot holds, 0
// after a flush), and all 86 of LIFO, reversed, into UPDATE, whose first
// 86 - N positions so keep what earlier replies brought.  CATLINKON and
// CATOFFPENDING follow the acknowledges as they leave the radio: set as
// CAT on's goes out, clear once CAT off's reply is in.
void ACKNOWLEDGE(Integer N, void (*SEND)(STRING5 BYTES, Integer SUS, Integer EXPECTED, bool ECHOED));

// --- The CAT transaction: each program's own
void CATSEND(STRING5 PARAM, Integer STATUSUPDATESIZE);
// Sends the bytes, then waits 15 x SUS ms for the radio's EXPECTED bytes
// (with ECHOED: the echo of the bytes sent): SENDBLOCK and AWAITRADIO.
void SENDIT(STRING5 BYTES, Integer SUS, Integer EXPECTED, bool ECHOED = false);
// While CATLINKON is set, one quiet CAT off: the transaction with its tries
// and waits, without a failure screen or message; CATLINKON is clear after
// it, whether the radio took it or not.  Each program installs it as an exit
// procedure before its first CAT on, so that an orderly end (an operator's
// break, a termination signal) between CAT on and CAT off does not leave the
// radio under CAT control; the control program's abandoned operations run
// it too.
void CATEXITPROC();
