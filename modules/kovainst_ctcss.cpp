// The CTCSS tone screen. (PLACEHOLDER: being built)
#include "modules/kovainst.h"

void CTCSSSCREEN() {}
