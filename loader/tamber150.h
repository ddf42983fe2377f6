// TAMBER: the command-line memory loader's main module.
#pragma once

#include "modules/kovaglo.h"

// What became of a run, for the exit status.
struct LOADTALLY {
    bool FILEFOUND = false;
    Integer RECORDS = 0;     // lines that hold a record, loaded or refused
    Integer REFUSED = 0;     // records refused: their frequency or mode letter
    Integer GOODECHOES = 0;  // commands the radio echoed right
    Integer BADECHOES = 0;   // commands it echoed wrongly or not at all
};

// The exit statuses (see loader/tamber150.cpp).  A code that is refused and
// a radio port whose device cannot be taken share status 2.
constexpr int ALLLOADED = 0, SOMEREFUSED = 1, BADCODE = 2, PORTREFUSED = 2, NOFILE = 3, RADIOFAILED = 4;

// The program: start line, port, CAT on, the load, CAT off, end line; ends
// the process with its exit status.
void TAMBER();
// The radio port from the command line, opened.
void SETUPFT767();
// The datafile name a code forms, "Y767" + the code's first three
// characters upper-cased + ".MEM"; false when there are none, or they are
// not all letters or digits (the datafiles' codes are).
bool MEMFILENAME(PString<255> CMDLINESTR, PString<12>& FNSTRING);
// Reads the datafile the code names and programs the memory channels.
void LOADMEMORIES(PString<255> CMDLINESTR, LOADTALLY& TALLY);
int EXITSTATUS(const LOADTALLY& TALLY);
