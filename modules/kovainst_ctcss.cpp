// The CTCSS tone screen.
//
// The operator picks one of the tone module's 42 tones by its number in the
// table on screen.  The radio takes a tone as its frequency in tenths of a
// hertz, four digits sent as two packed-BCD bytes, least significant pair
// first, behind a Q byte that is 01h for the high-Q tones:
//   tone 01, 67.0 Hz   digits 0670, reversed 7006   00 00 70 06 0C
//   tone 34, 67.0 Hz   high Q                      00 01 70 06 0C
// Without the tone module there is nothing to set; without the operator's
// selection the screen sets a fixed test tone and shows its conversion.
#include "modules/kovainst.h"

#include <cmath>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovaops.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Real lowest_tone_hz = 67.0, highest_tone_hz = 250.3;
constexpr Real test_tone_hz = 131.8;
constexpr int closing_pause_ms = 1000;
// The typed number may run on under the pointer that later covers it, up to
// the value box.
constexpr Integer entry_length = 13;
constexpr Integer table_column = 15, table_first_row = 11, table_rows = 11;

Integer tenths_of_hz(Real HZ)
{
    return static_cast<Integer>(std::lround(HZ * 10.0));
}

// The tone's frequency in five places, "C" in front of a high-Q one.
PString<5> table_frequency(Integer NUMBER)
{
    const Integer tenths = tenths_of_hz(TONETABLE[NUMBER]);
    const PString<255> hz = ZEROFILLED(static_cast<Integer>(tenths / 10), 1) + "." + ZEROFILLED(static_cast<Integer>(tenths % 10), 1);
    const bool high_q = NUMBER >= FIRSTHIGHQTONE;
    return MULTSTRING(static_cast<Integer>(5 - hz.length() - (high_q ? 1 : 0)), ' ') + (high_q ? "C" : "") + hz;
}

// Row r lists the tones r, r + 11, r + 22 and r + 33, thirteen places apart.
void draw_tone_table()
{
    for (Integer row = 1; row <= table_rows; ++row) {
        PString<255> line;
        for (Integer number = row; number <= TONECOUNT; number = static_cast<Integer>(number + table_rows)) {
            if (number > row) line += "  ";
            line += ZEROFILLED(number, 2) + ". = " + table_frequency(number);
        }
        WRITEAT(table_column, static_cast<Integer>(table_first_row + row - 1), line);
    }
}

// The refusals end the screen after the message, its warble and a pause.
void refuse(const STRING86& MESSAGE)
{
    ERRORALARM(MESSAGE, 0, 7);
    WARBLE(3000, 2400);
    pc::delay_ms(closing_pause_ms);
}

void show_conversion(Real TONE)
{
    const auto [TONEDIGITS, REVERSED, TONESET] = CONVERTTONE(TONE);
    WRITEAT(57, 19, TONEDIGITS + "  Normal BCD");
    WRITEAT(57, 20, REVERSED + "  Inverted BCD");
    WRITEAT(58, 21, STRING86::of(TONESET[1]));
    WRITEAT(60, 21, STRING86::of(TONESET[2]));
    WRITEAT(63, 21, "ToneSet bin str.");
    WRITEAT(57, 22, "Inst:");
    WRITEAT(57, 23, "Echo:");
    // HEXDUMP takes positions in the work window: screen (63,22) and (63,23).
    HEXDUMP(INST, 62, 17);
    HEXDUMP(ECHOTEXT(), 62, 18);
    KEYBAR("M");
}

}  // namespace

void CTCSSSCREEN()
{
    NEWSCREEN("          - CTCSS Tones Screen -           ");
    KEYBAR("S");
    if (!TONEENC) {
        refuse(CTCSSERR);
        return;
    }
    COLOURS(RFG);
    WRITEAT(57, 6, "CTCSS Tone Frequency");
    FREQBOX();
    draw_tone_table();
    COLOURS(DFG);
    WRITEAT(18, 23, "Tones prefixed with `C' have a high Q. (Q=80)");
    WRITEAT(8, 8, "Enter CTCSS Tone number from table:");

    // The entry is read whatever the selection setting holds.
    COLOURS(RFG);
    GOTOSCREEN(44, 8);
    const Integer NUMBER = TONENUMBER(READLINE(entry_length));

    COLOURS(DFG);
    DRAWPOINTER(37, 8, 18);
    WRITEAT(70, 8, "Hz.");
    WRITEAT(8, 8, "CTCSS Tone has been set in radio: ");

    Real TONE = NUMBER != 0 ? TONETABLE[NUMBER] : 0.0;
    Byte Q = 0x00;
    if (SETSEL) {
        COLOURS(RFG);
        WRITEAT(62, 8, "     ");
        if (NUMBER >= FIRSTHIGHQTONE) {
            // Ten blanks, then the mark, over the box's "Hz."
            WRITEAT(59, 8, "          Hi-Q");
            Q = 0x01;
        }
    } else {
        TONE = test_tone_hz;
    }
    if (TONE < lowest_tone_hz || TONE > highest_tone_hz) {
        refuse(FREQERR);
        return;
    }
    GOTOSCREEN(64, 8);
    pc::write_real(TONE, 3, 1);

    SETTONE(TONE, Q);
    if (!SETSEL) show_conversion(TONE);
    pc::delay_ms(closing_pause_ms);
}
