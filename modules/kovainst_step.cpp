// The programmed tuning step.  The operator types a step of up to 99 kHz;
// the radio does the stepping, one command per step carrying the step as two
// packed-BCD bytes (10 Hz units, least significant pair first), so a step of
// 12.34 kHz up is 00 00 34 12 04.  Single steps and scans follow the operating
// frequency in big numerals on rows 19-23.
#include "modules/kovainst.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovanum.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Integer entry_col = 62, entry_row = 8;  // inside the value box
constexpr Integer entry_length = 6;
constexpr Integer big_numerals_row = 14;          // of the work window: screen rows 19-23
constexpr Real largest_step_khz = 99.0;
constexpr Integer scan_beep_hz = 4000, scan_pause_ms = 600;

// 00 00, the two step bytes, then the instruction.
STRING5 step_command(PString<2> STEPSET, Byte instruction)
{
    STRING5 command = MULTSTRING(2, NUL);
    command += STEPSET;
    command += instruction;
    return command;
}

void send_step(PString<2> STEPSET, Byte instruction)
{
    CATACTIVE();
    CATSEND(step_command(STEPSET, instruction), SHORTREPLY);
    CATINACTIVE();
}

// After a step the header panel and the big numerals show the new operating
// frequency; the numerals write only their filled cells, so their rows are
// cleared first.
void show_new_frequency()
{
    HEADERLINE();
    pc::window(2, 19, 79, 23);
    pc::clear_window();
    WORKWINDOW();
    SHOWBIGFREQ(big_numerals_row);
}

// The step as typed: one line with echo in the value box, its first six
// characters; with SETSEL off the fixed test step.
PString<6> step_entry()
{
    if (!SETSEL) return "12.34";
    WRITEAT(entry_col, entry_row, "     ");
    GOTOSCREEN(entry_col, entry_row);
    return READLINE(entry_length);
}

// The intermediate values of the conversion, for testing without a radio.
void show_conversion(Integer length, Real STEPVALUE, PString<4> STEPINT, PString<4> REVERSED, PString<2> STEPSET)
{
    GOTOSCREEN(14, 17);
    pc::write_number(length);
    pc::write("  Positions.");
    GOTOSCREEN(11, 18);
    pc::write_real(STEPVALUE, 4, 2);
    pc::write(" KHz.");
    WRITEAT(11, 19, STEPINT + "  Normal BCD");
    WRITEAT(11, 20, REVERSED + "  Inverted BCD");
    GOTOSCREEN(12, 21);
    pc::write_char(STEPSET[1]);
    GOTOSCREEN(14, 21);
    pc::write_char(STEPSET[2]);
    WRITEAT(17, 21, "StepSet binary string.");
    KEYBAR("M");
}

void draw_legend()
{
    WRITEAT(12, 8, MULTSTRING(45, ' '));  // the prompt and its pointer
    WRITEAT(25, 9, "  Key       Function");
    DRAWLINE("H", 2, 79, 10, 0, SBA, LIGHTHORIZONTAL);
    struct Line {
        Integer row;
        Char arrow;
        const char* text;
    };
    static constexpr Line arrow_lines[] = {
        {11, UPARROW, "        Programmed step UP"},
        {12, DOWNARROW, "        Programmed step DOWN"},
        {13, RIGHTARROW, "        Start Frequency scan UP"},
        {14, LEFTARROW, "        Start Frequency scan DOWN"},
    };
    for (const Line& l : arrow_lines) WRITEAT(25, l.row, "<" + STRING86::of(l.arrow) + ">" + l.text);
    WRITEAT(25, 16, "<Spacebar> Stop scanning");
    WRITEAT(25, 17, "<End>      Quit to Main Menu");
    DRAWLINE("H", 2, 79, 18, 0, SBA, LIGHTHORIZONTAL);
}

}  // namespace

void STEPSCREEN()
{
    NEWSCREEN("   - Programmable Tuning Steps Screen -    ");
    KEYBAR("S");
    COLOURS(RFG);
    WRITEAT(57, 6, "Programmed Step Size");
    FREQBOX();
    WRITEAT(12, 8, "Enter desired Step Size.");
    DRAWPOINTER(37, 8, 18);
    WRITEAT(68, 8, "KHz.");

    // Blanks around the entry are dropped; anything but a plain decimal
    // number is refused, since the step bytes are built from its characters:
    // a sign or an exponent would send a step the operator never typed, and
    // an empty entry is the way back.
    PString<255> STEPSTRING = TRIMBLANKS(step_entry());
    const bool readable = PLAINDECIMAL(STEPSTRING);
    const Real STEPVALUE = DECIMALVALUE(STEPSTRING);
    KEYBAR("W");
    if (!readable || STEPVALUE < 0.0 || STEPVALUE > largest_step_khz) {
        ERRORALARM(FREQERR, 0, 7);
        WARBLE(3000, 2400);
        pc::delay_ms(1000);
        return;
    }
    // The value is written over the entry, whose cells are cleared first: a
    // value shorter than the entry would leave its last characters behind.
    WRITEAT(entry_col, entry_row, MULTSTRING(entry_length, ' '));
    GOTOSCREEN(entry_col, entry_row);
    pc::write_real(STEPVALUE, 4, 2);

    // The digits come from the text.  Without leading zeros a step of at most
    // 99 kHz has at most two whole digits, so the point is at position 3 or
    // before: the whole kHz are right-aligned in two places and the decimals
    // cut after the second (10 Hz).
    STEPSTRING = DROPLEADINGZEROS(STEPSTRING);
    const PString<4> STEPINT = ALIGNEDDIGITS(STEPSTRING, 2, 4);
    const PString<4> REVERSED = MAKELSDMSD(STEPINT, 4);
    const PString<2> STEPSET = FREQPARM(REVERSED, 4);
    if (!SETSEL) show_conversion(static_cast<Integer>(STEPSTRING.length()), STEPVALUE, STEPINT, REVERSED, STEPSET);

    draw_legend();
    KEYBAR("S");
    SHOWBIGFREQ(big_numerals_row);
    CATACTIVE();
    CATSEND(SELECTCOMMAND(VFOA), SHORTREPLY);  // the steps tune VFO A
    CATINACTIVE();

    // A cursor key arrives as 0 and then its scan code: the 0 does nothing.
    const RECORDSHOWN shown(show_new_frequency);
    Char KEY = 0;
    do {
        GETKEY(KEY);
        switch (KEY) {
        case UPKEY:
            send_step(STEPSET, STEPUPINSTRUCTION);
            show_new_frequency();
            break;
        case DOWNKEY:
            send_step(STEPSET, STEPDNINSTRUCTION);
            show_new_frequency();
            break;
        case LEFTKEY:
            DOWNFLAG = true;
            STEPSCAN(STEPSET);
            break;
        case RIGHTKEY:
            DOWNFLAG = false;
            STEPSCAN(STEPSET);
            break;
        default: break;  // the Spacebar only stops a scan
        }
    } while (KEY != ENDKEY);
}

void STEPSCAN(PString<2> STEPSET)
{
    // The key that stops the scan is left waiting: the screen's key loop
    // carries it out, so End leaves and an arrow starts the next step or scan.
    do {
        send_step(STEPSET, DOWNFLAG ? STEPDNINSTRUCTION : STEPUPINSTRUCTION);
        show_new_frequency();
        BEEP(scan_beep_hz);
        pc::delay_ms(scan_pause_ms);
    } while (!pc::key_pressed());
}
