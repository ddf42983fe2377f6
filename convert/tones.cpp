#include "convert/tones.h"

#include <cmath>

#include "convert/decimal.h"
#include "modules/kovautil.h"

namespace kovachan {
namespace {

std::int64_t tenths(int tone)
{
    return std::lround(TONETABLE[tone] * 10);
}

}  // namespace

std::optional<int> tone_number(std::int64_t tenths_hz)
{
    for (int tone = 1; tone <= TONECOUNT; ++tone)
        if (tenths(tone) == tenths_hz) return tone;
    return std::nullopt;
}

std::string tone_text(int tone)
{
    return decimal_text(tenths(tone), 1);
}

}  // namespace kovachan
