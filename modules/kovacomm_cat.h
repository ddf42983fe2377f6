// KOVACOMM, the control program's half: the rest of its CAT transaction
// (modules/kovacomm_cat.cpp), on the serial routines and the shared
// transaction routines of modules/kovacomm.h.  The loader has its own
// transaction and includes only that header.
#pragma once

#include "modules/kovacomm.h"

// Thrown when a CAT transaction has failed and its failure screen has been
// shown: the operation that issued it is given up.
struct OPERATIONABANDONED {};

// The CAT indicators in the right panel of the title area (screen positions).
constexpr Integer INDICATORROW = 4, CATLABELCOL = 65, INSTCOL = 69, ECHOCOL = 74;
constexpr Integer CLOCKMARKCOL = 71, CLOCKMARKROW = 3;  // blanked as a transaction starts

// On leaving, while CATOFFPENDING is set: the operator is told that the
// radio may have been left under CAT control.  An exit procedure.
void CATLEFTNOTE();
void CATACTIVE();
void CATINACTIVE();
void HEXDUMP(STRING5 S, Integer COL, Integer ROW);
void COMMERROR();
void COMMANDERROR();
void READUPDATEFILE();
