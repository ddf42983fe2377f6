// The built-in values in which the control program differs from the loader.
#include "modules/kovaglo.h"

const PString<14> VERSION = "Version 1.60  ";
bool TONEENC = true;    // the radio has the CTCSS tone module
bool MODULE70B = true;  // 70 cm band module B is fitted
