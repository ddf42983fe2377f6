/*
 * Turns the line control byte's parity bits into a letter: 0x1B gives 'E'.
 */
#include "pc/serial/serial_backend.h"

namespace pc {

char LineSettings::parity() const
{
    if (!(lcr & 0x08)) return 'N';
    const bool even = lcr & 0x10;
    if (lcr & 0x20) return even ? 'S' : 'M';  // stick parity
    return even ? 'E' : 'O';
}

}  // namespace pc
