// The frequency that a set-frequency command's four bytes spell, read
// strictly: a fuzz target checks that nothing but BCD digits reach the radio.
#pragma once

#include "modules/pstring.h"

namespace fuzz {

// In units of 10 Hz (packed BCD, least significant pair first); -1 when
// they are not four BCD bytes.
long spelled_10hz(const PString<10>& FREQSET);

}  // namespace fuzz
