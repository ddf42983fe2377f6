// The set frequency screen. (PLACEHOLDER: being built)
#include "modules/kovamvfo.h"

void SETFREQSCREEN() {}
