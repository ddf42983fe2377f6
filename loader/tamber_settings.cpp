// The built-in values in which the loader differs from the control program.
#include "loader/tamber_settings.h"
#include "modules/kovaglo.h"

const PString<14> VERSION = "Version 1.51 ";  // the loader never shows it
bool TONEENC = false;              // the loader never reads it
bool MODULE70B = TAMBERMODULE70B;  // 70 cm band module B is not fitted
