#include "modules/kovainst.h"

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

// ------------------------------------------------------------------ status update screen

void STATUSSCREEN(STRING5 COMMAND)
{
    KEYBAR("W");
    CATACTIVE();
    CATSEND(COMMAND, FULLREPLY);
    CATINACTIVE();
    STATUSPAGE(UPDATE);
    {
        const RECORDSHOWN shown([] { STATUSPAGE(UPDATE); });
        KEYBAR("M");
    }
    pc::window(1, 5, 80, 25);
    COLOURS(DFG);
    pc::clear_window();
    DRAWFRAME(1, 80, 1, 24);
    KEYBAR("F");
    DIVIDER();
    TITLESEPARATORS();
}

void STATUSPAGE(STRING86 S)
{
    DRAWFRAME(1, 80, 1, 24);

    pc::window(1, 1, 80, 5);
    COLOURS(DFG);
    CENTERTEXT("         - Status Update Screen -          ", 4);
    pc::go_to_xy(3, 2);
    pc::write("LSD        MSD ");
    HEXDUMP(INST, 3, 3);
    HEXDUMP(ECHOTEXT(), 3, 4);

    WORKWINDOW();
    COLOURS(DFG);
    pc::clear_window();
    DIVIDER();
    TITLESEPARATORS();
    for (const Integer row : {Integer{7}, Integer{9}, Integer{11}}) DRAWLINE("H", 3, 50, row, 0, SBA, LIGHTHORIZONTAL);
    PUTCELL(RIGHTTEESINGLE, 1, 13, SBA);
    DRAWLINE("H", 2, 79, 13, 0, SBA, LIGHTHORIZONTAL);
    PUTCELL(LEFTTEESINGLE, 80, 13, SBA);
    PUTCELL(DOWNTEE, 52, 5, SBA);
    DRAWLINE("V", 52, 0, 6, 12, SBA, LIGHTVERTICAL);
    PUTCELL(LIGHTCROSS, 52, 13, SBA);
    DRAWLINE("V", 52, 0, 14, 23, SBA, LIGHTVERTICAL);
    PUTCELL(UPTEE, 52, 24, SBA);
    DRAWLINE("H", 54, 78, 15, 0, SBA, LIGHTHORIZONTAL);

    const int length = S.length();
    // A channel's frequency, mode and tone at screen row `row`.
    const auto channel = [&S](Integer position, Integer row) {
        SHOWFREQ(S, position, 13, static_cast<Integer>(row - 5));
        SHOWMODE(S, static_cast<Integer>(position + MODEOFFSET), 31, static_cast<Integer>(row - 5));
        SHOWTONE(S, static_cast<Integer>(position + TONEOFFSET), 39, static_cast<Integer>(row - 5));
    };

    COLOURS(DFG);
    WRITEAT(4, 6, "Function");
    WRITEAT(17, 6, "Frequency");
    WRITEAT(32, 6, "Mode");
    WRITEAT(43, 6, "Tone");
    COLOURS(PFG);
    WRITEAT(5, 8, "VFO A");
    WRITEAT(5, 10, "VFO B");
    WRITEAT(3, 12, "Clarifier");
    if (length >= 26) {
        channel(VFOABLOCK, 8);
        channel(VFOBBLOCK, 10);
        channel(CLARIFIERBLOCK, 12);
    }

    COLOURS(PFG);
    WRITEAT(57, 6, "Operating Frequency");
    FREQBOX();
    COLOURS(DFG);
    WRITEAT(54, 10, MULTSTRING(7, DOUBLEHORIZONTAL));
    pc::write(" Selected ");
    pc::write(MULTSTRING(8, DOUBLEHORIZONTAL).view());
    COLOURS(PFG);
    WRITEAT(55, 11, "Mode");
    WRITEAT(64, 11, "Tone");
    WRITEAT(72, 11, "Memory");
    SHOWFREQ(S, OPERATINGBLOCK, 59, 3);
    if (length >= 8) {
        SHOWMODE(S, OPERATINGBLOCK + MODEOFFSET, 55, 7);
        SHOWTONE(S, OPERATINGBLOCK + TONEOFFSET, 60, 7);
        COLOURS(SFG);
        WRITEAT(74, 12, "0");
        pc::write_number(BCDTOINT(S[MEMORYNUMBER]));
    }

    COLOURS(PFG);
    for (Integer m = 0; m <= 9; ++m) {
        PString<255> label = "Memory 0";
        label += static_cast<Char>('0' + m);
        WRITEAT(3, static_cast<Integer>(14 + m), label);
    }
    if (length == 86)
        for (Integer m = 0; m <= 9; ++m) channel(MEMORYBLOCK(m), static_cast<Integer>(14 + m));

    COLOURS(DFG);
    WRITEAT(55, 14, "Status Byte Information");
    static constexpr const char* flag_labels[8] = {"PTT:        ", "Ham/Gen:    ", "Transmit:   ", "Split:      ",
                                                   "VFO:        ", "Mem Recall: ", "Clarifier:  ", "Cat System: "};
    COLOURS(PFG);
    for (Integer bit = 0; bit < 8; ++bit) WRITEAT(54, static_cast<Integer>(16 + bit), flag_labels[bit]);
    SHOWSTATUSFLAGS();
    COLOURS(DFG);
}

// ------------------------------------------------------------------ title panel

void TITLESEPARATORS()
{
    for (const Integer col : {Integer{18}, Integer{63}}) {
        PUTCELL(DOWNTEE, col, 1, SBA);
        DRAWLINE("V", col, 0, 2, 4, SBA, LIGHTVERTICAL);
        PUTCELL(UPTEE, col, 5, SBA);
    }
}

void TITLEPANEL()
{
    pc::clear_window();
    DRAWFRAME(1, 80, 1, 24);
    KEYBAR("F");
    CENTERTEXT(TITLE, 2);
    CENTERTEXT(VERSION + RIG + CREDIT, 3);
    DIVIDER();
    TITLESEPARATORS();
}
