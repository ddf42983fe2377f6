// The programmed tuning steps and scanning. (PLACEHOLDER: being built)
#include "modules/kovainst.h"

void STEPSCREEN() {}
void STEPSCAN(PString<2> STEPSET) { (void)STEPSET; }
