// The VFO/memory selection and memory channel screens, and the repeater
// split set up from a memory channel.
//
// A repeater split, main menu key "9": the memory selection runs as for
// key "4" up to the memory channel select, then, in place of the switch to
// memory operation:
//   VFO A            split on or off as the offset needs
//   VFO B, M>VFO     VFO B takes the memory, then the repeater input
//   VFO A, M>VFO     VFO A takes the memory, the repeater output
// and the offset display shows both until a key.  An input outside the
// bands gets the frequency error and none of this.
#include "modules/kovamvfo.h"

#include <cstdlib>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovaops.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

// REPEATER asks for one set-up only: it is cleared when the memory selection
// ends, however it ends, so that an abandoned set-up does not come back with
// the next selection from main menu key "4".
struct RepeaterConsumed {
    RepeaterConsumed() = default;
    ~RepeaterConsumed() { REPEATER = false; }
    RepeaterConsumed(const RepeaterConsumed&) = delete;
    RepeaterConsumed& operator=(const RepeaterConsumed&) = delete;
};

// The input of a repeater whose output is OUTPUT, by the internal band
// plan; a frequency outside the plan is taken as simplex.
Real repeater_input(Real OUTPUT)
{
    for (const REPEATERSUBBAND& s : REPEATERPLAN)
        if (OUTPUT >= static_cast<Real>(s.LOWEST) && OUTPUT <= static_cast<Real>(s.HIGHEST))
            return OUTPUT + static_cast<Real>(s.INPUTOFFSET);
    return OUTPUT;
}

// A frequency of the plan as the operator reads it: MHz with three
// decimals, cut, in seven places.
PString<7> plan_frequency(long TENSOFHZ)
{
    const PString<20> mhz = WHOLETEXT(TENSOFHZ / 100000);
    return MULTSTRING(static_cast<Integer>(3 - mhz.length()), ' ') + mhz + "." + ZEROFILLED(TENSOFHZ % 100000 / 100, 3);
}

// A sub-band as the operator reads it: the band's name on its first one,
// the outputs, and where the input lies in kHz.
PString<60> plan_text(const REPEATERSUBBAND& S)
{
    const PString<20> band = S.BAND ? S.BAND : "";
    PString<20> offset = S.INPUTOFFSET > 0 ? "+" : "-";
    offset += WHOLETEXT(std::labs(S.INPUTOFFSET) / 100);
    return band + MULTSTRING(static_cast<Integer>(15 - band.length()), ' ') + "- " + plan_frequency(S.LOWEST) + " mHz to " +
           plan_frequency(S.HIGHEST) + " mHz: " + MULTSTRING(static_cast<Integer>(5 - offset.length()), ' ') + offset + " kHz";
}

// The memory channels' table, in the work window.  The value displays take
// work-window positions: row 8 is screen row 13, column 27 screen column 28.
void show_memories()
{
    SHOWMEMORIES(MEMORYBLOCK(0), MEMORYBLOCK(9) + MODEOFFSET, 8, 27, 49, 59);
}

// CENTERTEXT centres on a row of the current window; these screens name
// the rows of the work window by their screen rows.
void centre_on_screen_row(STRING86 TEXT, Integer ROW)
{
    CENTERTEXT(TEXT, static_cast<Integer>(ROW - pc::window_top() + 1));
}

}  // namespace

// ------------------------------------------------------------------ VFO A, VFO B or memory

void SELECTVFOSCREEN()
{
    KEYBAR("S");
    NEWSCREEN("      - Select VFO/Memory Screen -        ");
    COLOURS(RFG);
    WRITEAT(58, 6, "     Selected      ");
    FREQBOX();
    WRITEAT(12, 6, "A=VFO A, B=VFO B, M=Memory");
    WRITEAT(12, 8, "Enter A, B, or M.");
    DRAWPOINTER(30, 8, 25);

    Byte choice = VFOA;
    if (SETSEL) {
        struct Choice {
            Char key;
            Byte choice;
            const char* shown;
        };
        static constexpr Choice choices[] = {
            {'A', VFOA, "  VFO  A  "},
            {'B', VFOB, "  VFO  B  "},
            {'M', MEMORYOPERATION, "  MEMORY  "},
        };
        WRITEAT(61, 8, "     ?    ");
        GOTOSCREEN(66, 8);
        const Char key = GETCHOICE("ABM");
        const Choice* chosen = &choices[0];
        for (const Choice& c : choices)
            if (c.key == key) chosen = &c;
        WRITEAT(61, 8, chosen->shown);
        choice = chosen->choice;
        KEYBAR("W");
    }

    COLOURS(DFG);
    SELECTVFO(choice);
}

// ------------------------------------------------------------------ memory channel

void SELECTMEMSCREEN()
{
    const RepeaterConsumed consumed;
    NEWSCREEN("         - Select Memory Screen -         ");
    KEYBAR("S");

    centre_on_screen_row("Current Memory Parameters ", 10);
    WRITEAT(14, 11, " Channel");
    WRITEAT(30, 11, "Frequency");
    WRITEAT(49, 11, "Mode");
    WRITEAT(63, 11, "Tone");
    DRAWLINE("H", 6, 75, 12, 0, SBA, LIGHTHORIZONTAL);
    COLOURS(RFG);
    for (Integer m = 0; m <= 9; ++m) {
        PString<255> label = "Memory 0";
        label += static_cast<Char>('0' + m);
        WRITEAT(13, static_cast<Integer>(13 + m), label);
    }
    show_memories();

    COLOURS(RFG);
    WRITEAT(59, 6, "Selected Memory");
    FREQBOX();
    WRITEAT(12, 8, "Enter desired memory.");
    DRAWPOINTER(34, 8, 21);
    WRITEAT(61, 8, "Channel");
    WRITEAT(70, 8, "  ");

    Byte channel = 0;
    {
        const RECORDSHOWN shown([] {
            HEADERLINE();
            WORKWINDOW();
            show_memories();
        });
        channel = static_cast<Byte>(GETCHOICE("0123456789") - '0');
    }
    KEYBAR("W");

    WRITEAT(60, 8, MULTSTRING(12, ' '));
    // Screen (60, 8) in the box; this leaves the channel's frequency in
    // SELFREQ for the repeater split.
    SHOWFREQ(UPDATE, MEMORYBLOCK(channel), 59, 3);
    SELECTMEMORY(channel, REPEATER ? REPEATERSPLIT : nullptr);
}

// ------------------------------------------------------------------ repeater split

void REPEATERSPLIT()
{
    const RepeaterConsumed consumed;
    // The input comes from a frequency the status record brought, which a
    // noisy line may have changed: outside the bands it is refused as a typed
    // one would be, and nothing of the set-up is sent.
    const Real T = repeater_input(SELFREQ);
    CHECKFREQ(T / 100000.0);
    if (FREQERRORFLAG) return;

    CATSEND(SELECTCOMMAND(VFOA), SHORTREPLY);
    // The split flag as of CAT on: the replies since then were too short to
    // reach the flag byte, and none of their commands changes the split.
    const bool split_on = (UPDATE[FLAGBYTE] & SPLITBIT) != 0;
    const bool offset = T != SELFREQ;
    if (offset != split_on) CATSEND(SPLITTOG, TOGGLEREPLY);

    const PString<10> FREQSET = FREQPARM(MAKELSDMSD(MAKEFREQINT(T), 8), 8);
    CATSEND(SELECTCOMMAND(VFOB), SHORTREPLY);
    CATSEND(MTOV, TOGGLEREPLY);
    CATSEND(FREQCOMMAND(FREQSET), SHORTREPLY);
    CATSEND(SELECTCOMMAND(VFOA), SHORTREPLY);
    CATSEND(MTOV, TOGGLEREPLY);

    REPEATEROFFSETDISPLAY(SELFREQ, T);
}

void REPEATEROFFSETDISPLAY(Real OUTFREQ, Real INFREQ)
{
    NEWSCREEN("    - Repeater Offset Display Screen -    ");
    centre_on_screen_row("Current VFO Parameters ", 6);

    for (const Integer row : {Integer{7}, Integer{10}}) DRAWLINE("H", 6, 55, row, 0, SBA, LIGHTHORIZONTAL);
    COLOURS(RFG);
    WRITEAT(10, 8, "VFO<A> - Repeater Output - Radio Receives on: ");
    WRITEAT(10, 9, "VFO<B> - Repeater Input - Radio Transmits on: ");
    DRAWFRAME(57, 75, 7, 10);
    COLOURS(SFG);
    GOTOSCREEN(60, 8);
    pc::write_real(OUTFREQ / 100000.0, 9, 5);
    GOTOSCREEN(60, 9);
    pc::write_real(INFREQ / 100000.0, 9, 5);
    // The mark that the header panel shows after the VFO name in split.
    PUTCELL(UPDOWNARROW, 57, 11, SFG);
    COLOURS(DFG);
    WRITEAT(58, 11, "Indicates Split=ON");
    WRITEAT(70, 8, "mHz.");
    WRITEAT(70, 9, "mHz.");

    DRAWLINE("H", 2, 79, 12, 0, SBA, DOUBLEHORIZONTAL);
    centre_on_screen_row("Internal Band Plan for Repeater Offsets", 13);
    // The plan from row 14 on, a sub-band a row, a rule between two bands.
    COLOURS(RFG);
    Integer row = 13;
    for (const REPEATERSUBBAND& s : REPEATERPLAN) {
        if (s.BAND && row > 13) DRAWLINE("H", 6, 75, ++row, 0, SBA, LIGHTHORIZONTAL);
        WRITEAT(14, ++row, plan_text(s));
    }
    COLOURS(DFG);

    CATSEND(CHECK, FULLREPLY);
    HEADERLINE();
    KEYBAR("M");
}
