// The band mode and operating mode screens. (PLACEHOLDER: being built)
#include "modules/kovainst.h"

void BANDMODESCREEN() {}
void MODESCREEN() {}
