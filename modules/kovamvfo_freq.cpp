// The set frequency screen.
//
// The operator types a frequency in MHz; it is checked against the band
// limits before anything reaches the radio, its digits become the four
// packed-BCD bytes of the set-frequency command, VFO A is selected and set,
// and the mode screen follows inside the same CAT on and off.  Without the
// operator's selection the screen sets a fixed test frequency and shows
// every stage of the conversion instead of the band plan.
#include "modules/kovamvfo.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovainst.h"
#include "modules/kovaops.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

// The entry field holds ten characters; the value is written over it, two
// columns to the left.
constexpr Integer entry_col = 60, value_col = 58, box_row = 8;
constexpr Integer entry_length = 10;

// Every stage of the conversion, for the fixed test frequency.
void show_conversion(const PString<255>& DIGITS, Real FREQTUNE, const PString<8>& FREQINT, const PString<10>& LSDFREQ,
                     const PString<10>& FREQSET)
{
    GOTOSCREEN(20, 17);
    pc::write_number(DIGITS.length());
    pc::write("  Positions.");
    GOTOSCREEN(11, 18);
    pc::write_real(FREQTUNE, 10, 5);
    pc::write("  MHz. (FreqTune)");
    WRITEAT(13, 19, FREQINT + "  Normal BCD (FreqInt)");
    WRITEAT(13, 20, LSDFREQ + "  Inverted BCD (LSDFreq)");
    for (int i = 1; i <= 4; ++i) WRITEAT(static_cast<Integer>(12 + 2 * i), 21, STRING86::of(FREQSET[i]));
    WRITEAT(23, 21, "BCD string LSD->MSD (FreqSet)");
}

}  // namespace

void SETFREQSCREEN()
{
    NEWSCREEN("         - Set Frequency Screen -          ");
    KEYBAR("S");
    COLOURS(RFG);
    WRITEAT(57, 6, "Operating Frequency");
    FREQBOX();
    if (SETSEL) BANDPLAN();
    COLOURS(DFG);
    WRITEAT(12, 8, "Enter desired frequency.");
    DRAWPOINTER(37, 8, 18);
    WRITEAT(70, 8, "MHz.");

    PString<10> ENTRY = "145.03075";
    if (SETSEL) {
        COLOURS(RFG);
        WRITEAT(entry_col, box_row, "         ");
        GOTOSCREEN(entry_col, box_row);
        ENTRY = READLINE(entry_length);
    }
    KEYBAR("W");

    // The blanks around the entry are dropped.  A text that is not a plain
    // number is refused like a frequency outside the bands: its value and
    // its digits could name different frequencies (an empty entry reads 0,
    // which the band check refuses the same way).
    PString<255> FREQSTRING = TRIMBLANKS(ENTRY);
    const Real FREQTUNE = DECIMALVALUE(FREQSTRING);
    if (PLAINDECIMAL(FREQSTRING))
        CHECKFREQ(FREQTUNE);
    else
        FREQENTRYERROR();
    if (FREQERRORFLAG) return;
    // The entry's cells are cleared first: the value is shorter than a long
    // entry, whose last characters would stay behind it.
    WRITEAT(entry_col, box_row, MULTSTRING(entry_length, ' '));
    GOTOSCREEN(value_col, box_row);
    pc::write_real(FREQTUNE, 10, 5);

    // The digits come from the text: three whole MHz places, the fraction
    // cut after its fifth digit.
    FREQSTRING = DROPLEADINGZEROS(FREQSTRING);
    const PString<8> FREQINT = ALIGNEDDIGITS(FREQSTRING, 3, 8);
    const PString<10> LSDFREQ = MAKELSDMSD(FREQINT, 8);
    const PString<10> FREQSET = FREQPARM(LSDFREQ, 8);
    if (!SETSEL) show_conversion(FREQSTRING, FREQTUNE, FREQINT, LSDFREQ, FREQSET);

    CATACTIVE();
    SENDVFOAFREQ(FREQSET);
    MODESCREEN();
    CATINACTIVE();
}
