#include "fuzz/support/frequency_bytes.h"

namespace fuzz {

long spelled_10hz(const PString<10>& FREQSET)
{
    if (FREQSET.length() != 4) return -1;
    long value = 0;
    for (int i = 4; i >= 1; --i) {
        const int high = FREQSET[i] >> 4, low = FREQSET[i] & 0x0F;
        if (high > 9 || low > 9) return -1;
        value = value * 100 + high * 10 + low;
    }
    return value;
}

}  // namespace fuzz
