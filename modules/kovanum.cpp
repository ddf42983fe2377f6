// The big numerals. (PLACEHOLDER: being built)
#include "modules/kovanum.h"

void SHOWBIGFREQ(Integer ROW) { (void)ROW; }
void BIGTEXT(Integer ROW, PString<255> TEXT) { (void)ROW; (void)TEXT; }
void BIGDIGIT(PString<255> CH, Integer COL, Integer ROW) { (void)CH; (void)COL; (void)ROW; }
void BIGDOT(Integer COL, Integer ROW, Integer KIND) { (void)COL; (void)ROW; (void)KIND; }
