// The VFO/memory selection and memory channel screens, and the repeater split. (PLACEHOLDER: being built)
#include "modules/kovamvfo.h"

void SELECTVFOSCREEN() {}
void SELECTMEMSCREEN() {}
void REPEATERSPLIT() {}
void REPEATEROFFSETDISPLAY(Real OUTFREQ, Real INFREQ) { (void)OUTFREQ; (void)INFREQ; }
