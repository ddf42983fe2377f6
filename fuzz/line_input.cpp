// The line input on any keys, control codes and function keys among them,
// and the typed numbers read from the line the way the frequency and step
// screens read them.
//
// Input: two bytes, the line's maximum length (an Integer, high byte
// first), then the keys: each byte a key's code, a 0 followed by the scan
// code of a function or cursor key.  Enter ends the keys.
//
// The line holds at most its maximum of characters and never a control
// code or a scan code.  A plain number that passes its check goes to the
// radio as the digits of its own text: a frequency as eight BCD digits in
// 10 Hz units, a step as four in 10 Hz units, each the number cut (never
// rounded, never another number) after its last digit.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/support/system_input.h"
#include "modules/kovautil.h"
#include "tests/support/headless_pc.h"

namespace {

// The value of packed-BCD bytes, least significant pair first; -1 when they
// are not BCD.
long spelled(const PString<10>& BYTES)
{
    long value = 0;
    for (int i = BYTES.length(); i >= 1; --i) {
        const int high = BYTES[i] >> 4, low = BYTES[i] & 0x0F;
        if (high > 9 || low > 9) return -1;
        value = value * 100 + high * 10 + low;
    }
    return value;
}

// Whether `units` (of the number's last digit sent) is `value` cut there.
bool cut_of(long units, Real value, Real units_per_one)
{
    const Real exact = value * units_per_one;
    return units >= 0 && exact - static_cast<Real>(units) > -1e-6 && exact - static_cast<Real>(units) < 1 + 1e-6;
}

void as_frequency(PString<255> FREQSTRING)
{
    if (!PLAINDECIMAL(FREQSTRING)) return;
    const Real FREQTUNE = DECIMALVALUE(FREQSTRING);
    CHECKFREQ(FREQTUNE);
    if (FREQERRORFLAG) return;
    FREQSTRING = DROPLEADINGZEROS(FREQSTRING);
    const PString<8> FREQINT = ALIGNEDDIGITS(FREQSTRING, 3, 8);
    const PString<10> FREQSET = FREQPARM(MAKELSDMSD(FREQINT, 8), 8);
    if (FREQSET.length() != 4 || !cut_of(spelled(FREQSET), FREQTUNE, 100000.0))
        fuzz::broken("a frequency that passed the band check is sent as another frequency");
}

void as_step(PString<255> STEPSTRING)
{
    if (!PLAINDECIMAL(STEPSTRING)) return;
    const Real STEPVALUE = DECIMALVALUE(STEPSTRING);
    if (STEPVALUE < 0.0 || STEPVALUE > 99.0) return;
    STEPSTRING = DROPLEADINGZEROS(STEPSTRING);
    const PString<4> STEPINT = ALIGNEDDIGITS(STEPSTRING, 2, 4);
    const PString<2> STEPSET = FREQPARM(MAKELSDMSD(STEPINT, 4), 4);
    if (STEPSET.length() != 2 || !cut_of(spelled(STEPSET), STEPVALUE, 100.0))
        fuzz::broken("a step of at most 99 kHz is sent as another step");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::SystemInput input;
    fuzz::Reader reader(data, size);
    const auto high = reader.next();
    const auto MAXLENGTH = static_cast<Integer>(high << 8 | reader.next());
    test::HeadlessPc pc({.com1 = test::Peer::nothing, .terminal = false});
    while (!reader.at_end()) {
        const std::uint8_t key = reader.next();
        pc.press({key, key == 0 ? reader.next() : std::uint8_t{0}});
    }
    pc.press_enter();

    PString<255> LINE;
    pc.run_until_keys_run_out([&] { LINE = READLINE(MAXLENGTH); });
    if (LINE.length() > std::clamp<int>(MAXLENGTH, 0, 255)) fuzz::broken("the line is longer than its maximum");
    for (int i = 1; i <= LINE.length(); ++i)
        if (LINE[i] < 32) fuzz::broken("a control code or scan code in the line");

    const PString<255> TRIMMED = TRIMBLANKS(LINE);
    as_frequency(TRIMMED);
    as_step(TRIMMED);
    return 0;
}
