#include "modules/kovadisp.h"

#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Integer panel_background = 1;  // blue, the title area's header panel
constexpr Integer title_separator_col = 18;  // between the header panel and the titles

void default_colours()
{
    COLOURS(DFG, DBG);
}

// The prompt forms share their first steps: row 25 blanked and the lower
// frame edge under the caption made whole again.
void prompt_line(const char* prompt)
{
    SCREENWRITE(MULTSTRING(80, ' '), 1, 25, 0);
    DRAWLINE("H", 35, 49, 24, 0, SBA, DOUBLEHORIZONTAL);
    SCREENWRITE(prompt, 5, 25, PFG);
}

// The two-row key forms: row 23 becomes the frame's lower edge, rows 24 and
// 25 are blanked for the keys.
void two_row_key_area()
{
    for (Integer col = 1; col <= 80; ++col) {
        PUTCELL(DOUBLEHORIZONTAL, col, 23, SBA);
        PUTCELL(' ', col, 24, 0);
        PUTCELL(' ', col, 25, 0);
    }
    PUTCELL(DOUBLEBOTTOMLEFT, 1, 23, SBA);
    PUTCELL(DOUBLEBOTTOMRIGHT, 80, 23, SBA);
}

}  // namespace

// ------------------------------------------------------------------ screen positions

void GOTOSCREEN(Integer COL, Integer ROW)
{
    pc::go_to_xy(COL - pc::window_left() + 1, ROW - pc::window_top() + 1);
}

void WRITEAT(Integer COL, Integer ROW, STRING86 TEXT)
{
    GOTOSCREEN(COL, ROW);
    pc::write(TEXT.view());
}

void PUTCELL(Char CH, Integer COL, Integer ROW, Integer ATTR)
{
    SCREENWRITE(STRING86::of(CH), static_cast<Byte>(COL), static_cast<Byte>(ROW), ATTR);
}

void DRAWPOINTER(Integer COL, Integer ROW, Integer COUNT)
{
    WRITEAT(COL, ROW, STRING86::of(POINTERSTART) + MULTSTRING(COUNT, DOUBLEHORIZONTAL) + STRING86::of(RIGHTPOINTER));
}

void NEWSCREEN(STRING86 HEADING)
{
    default_colours();
    pc::window(1, 1, 80, 5);
    CENTERTEXT(HEADING, 4);
    WORKWINDOW();
    pc::clear_window();
}

// ------------------------------------------------------------------ layout

void KEYBAR(PString<255> CODE)
{
    if (CODE == "F") {
        SCREENWRITE(MULTSTRING(80, ' '), 1, 25, 0);
        SCREENWRITE(" Function Keys ", 35, 24, PFG);
        struct Label {
            Byte col;
            STRING86 text;
        };
        const Label labels[] = {
            {1, "1 HB/GC"},
            {10, "2 Reset"},
            {19, PString<255>("3 Band") + STRING86::of(DOWNARROW)},
            {27, PString<255>("4 Band") + STRING86::of(UPARROW)},
            {35, PString<255>("5 Splt") + STRING86::of(UPDOWNARROW)},
            {43, PString<255>("6 Clar") + STRING86::of(LEFTRIGHTARROW)},
            {51, PString<255>("7 M") + STRING86::of(RIGHTARROW) + "VFO"},
            {59, PString<255>("8 VFO") + STRING86::of(RIGHTARROW) + "M"},
            {67, "9 Swap*"},
            {75, "0 Exit"},
        };
        for (const Label& l : labels) SCREENWRITE(l.text, l.col, 25, FKA);
    } else if (CODE == "M") {
        prompt_line("<Return> for Main Menu...");
        WAITKEY();
    } else if (CODE == "S") {
        prompt_line("Make selection please...");
    } else if (CODE == "W") {
        prompt_line("Wait please...");
    } else if (CODE == "T") {
        two_row_key_area();
        SCREENWRITE(" Function Keys ", 35, 23, PFG);
        struct Label {
            Byte col;
            const char* text;
        };
        static constexpr Label labels[] = {
            {1, "1 Help "},  {10, "2 Disp "}, {19, "3 Monit"}, {27, "4 RTTY "}, {35, "5 Heard"},
            {43, "6 H Pak"}, {51, "7 V Pak"}, {59, "8 Disc "}, {67, "9 ARQ  "}, {75, "0 Stat"},
        };
        for (const Label& l : labels) SCREENWRITE(l.text, l.col, 24, FKA);
        SCREENWRITE("<Page Up> Converse    <Page Down> CMD Mode    <Home> Clear screen    <End> Exits", 1, 25, PFG);
    } else if (CODE == "V") {
        two_row_key_area();
        SCREENWRITE(" Browsing Keys ", 33, 23, PFG);
        SCREENWRITE(PString<255>("<Page Up>   <Page Down>   <") + STRING86::of(UPARROW) + "," + STRING86::of(DOWNARROW) +
                        "> to select   <" + STRING86::of(LEFTPOINTER) + STRING86::of(LIGHTHORIZONTAL) +
                        STRING86::of(LIGHTUPLEFT) + "> to set VFO<A>   <End> to exit",
                    1, 25, PFG);
        SCREENWRITE(PString<255>("<") + STRING86::of(LEFTARROW) + "> Datafile Reverse Scan  <" + STRING86::of(RIGHTARROW) +
                        "> Datafile Forward Scan  <Spacebar> stops scanning",
                    1, 24, PFG);
    }
}

void CENTERTEXT(STRING86 TEXT, Integer ROW)
{
    default_colours();
    pc::go_to_xy(41 - TEXT.length() / 2, ROW);
    pc::write(TEXT.view());
}

void DRAWFRAME(Integer X1, Integer X2, Integer Y1, Integer Y2)
{
    PUTCELL(DOUBLETOPLEFT, X1, Y1, SBA);
    PUTCELL(DOUBLETOPRIGHT, X2, Y1, SBA);
    PUTCELL(DOUBLEBOTTOMLEFT, X1, Y2, SBA);
    PUTCELL(DOUBLEBOTTOMRIGHT, X2, Y2, SBA);
    DRAWLINE("V", X1, 0, Y1 + 1, Y2 - 1, SBA, DOUBLEVERTICAL);
    DRAWLINE("V", X2, 0, Y1 + 1, Y2 - 1, SBA, DOUBLEVERTICAL);
    DRAWLINE("H", X1 + 1, X2 - 1, Y1, 0, SBA, DOUBLEHORIZONTAL);
    DRAWLINE("H", X1 + 1, X2 - 1, Y2, 0, SBA, DOUBLEHORIZONTAL);
}

void DRAWLINE(PString<255> KIND, Integer X1, Integer X2, Integer Y1, Integer Y2, Integer ATTR, Char CH)
{
    if (KIND == "H") {
        for (Integer col = X1; col <= X2; ++col) PUTCELL(CH, col, Y1, ATTR);
    } else if (KIND == "V") {
        for (Integer row = Y1; row <= Y2; ++row) PUTCELL(CH, X1, row, ATTR);
    }
}

void DIVIDER()
{
    PUTCELL(DOUBLETEERIGHT, 1, 5, SBA);
    DRAWLINE("H", 2, 79, 5, 0, SBA, DOUBLEHORIZONTAL);
    PUTCELL(DOUBLETEELEFT, 80, 5, SBA);
}

void FREQBOX()
{
    PUTCELL(DOUBLETOPLEFT, 57, 7, SBA);
    DRAWLINE("H", 58, 74, 7, 0, SBA, DOUBLEHORIZONTAL);
    PUTCELL(DOUBLETOPRIGHT, 75, 7, SBA);
    PUTCELL(DOUBLEVERTICAL, 57, 8, SBA);
    PUTCELL(DOUBLEVERTICAL, 75, 8, SBA);
    PUTCELL(DOUBLEBOTTOMLEFT, 57, 9, SBA);
    DRAWLINE("H", 58, 74, 9, 0, SBA, DOUBLEHORIZONTAL);
    PUTCELL(DOUBLEBOTTOMRIGHT, 75, 9, SBA);
}

void LOWEREDGE()
{
    for (Integer col = 1; col <= 80; ++col) {
        PUTCELL(' ', col, 23, 0);
        PUTCELL(DOUBLEHORIZONTAL, col, 24, SBA);
    }
    PUTCELL(DOUBLEVERTICAL, 1, 23, SBA);
    PUTCELL(DOUBLEVERTICAL, 80, 23, SBA);
    PUTCELL(DOUBLEBOTTOMLEFT, 1, 24, SBA);
    PUTCELL(DOUBLEBOTTOMRIGHT, 80, 24, SBA);
}

void WORKWINDOW()
{
    pc::window(2, 6, 79, 23);
}

// ------------------------------------------------------------------ value displays

PString<3> MODETEXT(Byte MODEBYTE)
{
    const Byte code = MODEBYTE & 7;
    return code < MODECOUNT ? MODENAMES[code].TEXT : "";
}

void SHOWFREQ(STRING86 REC, Integer POS, Integer COL, Integer ROW)
{
    COLOURS(SFG, COL == 8 ? panel_background : DBG);
    pc::go_to_xy(COL, ROW);
    SELFREQ = static_cast<Real>(BCDFREQ(REC, POS));
    pc::write_real(SELFREQ / 100000.0, 9, 5);
    if (COL > 8) {
        default_colours();
        pc::go_to_xy(COL + 10, ROW);
        pc::write("MHz.");
    } else {
        pc::write(" ");
    }
    default_colours();
}

void SHOWMODE(STRING86 REC, Integer POS, Integer COL, Integer ROW)
{
    COLOURS(SFG, ROW == 4 ? panel_background : DBG);
    pc::go_to_xy(COL, ROW);
    pc::write(MODETEXT(REC[POS]).view());
    default_colours();
}

void SHOWTONE(STRING86 REC, Integer POS, Integer COL, Integer ROW)
{
    COLOURS(SFG, DBG);
    pc::go_to_xy(COL, ROW);
    if (TONEENC) {
        pc::write_real(TONEFREQUENCY(REC[POS]), 3, 1);
        default_colours();
        pc::go_to_xy(COL + 7, ROW);
        pc::write("Hz.");
    } else {
        pc::write("   None   ");
    }
    default_colours();
}

void SHOWMEMORIES(Integer FIRST, Integer LAST, Integer ROW, Integer FREQCOL, Integer MODECOL, Integer TONECOL)
{
    if (UPDATE.length() != 86) return;
    for (Integer p = FIRST; p <= LAST; p = static_cast<Integer>(p + 6)) {
        SHOWFREQ(UPDATE, p, FREQCOL, ROW);
        SHOWMODE(UPDATE, static_cast<Integer>(p + MODEOFFSET), MODECOL, ROW);
        SHOWTONE(UPDATE, static_cast<Integer>(p + TONEOFFSET), TONECOL, ROW);
        ++ROW;
    }
}

void SHOWSTATUSFLAGS()
{
    static constexpr const char* set_texts[8] = {"Transmit", "Gen Coverage", "Inhibited", "Active   ",
                                                 " < B >   ", "Active   ",   "Active   ", "Active   "};
    static constexpr const char* clear_texts[8] = {"Receive ", "Ham Bands", "Enabled  ", "Inactive ",
                                                   " < A >   ", "Inactive ", "Inactive ", "Inactive "};
    COLOURS(SFG, DBG);
    const Byte flags = UPDATE[FLAGBYTE];
    for (int bit = 0; bit < 8; ++bit) {
        pc::go_to_xy(65, 11 + bit);
        pc::write((flags >> bit) & 1 ? set_texts[bit] : clear_texts[bit]);
    }
}

void HEADERLINE()
{
    pc::window(1, 1, 20, 5);
    const Byte flags = UPDATE[FLAGBYTE];
    const bool memory_recall = flags & MEMRECALLBIT;

    COLOURS(PFG, panel_background);
    WRITEAT(3, 2, "Freq:");
    SHOWFREQ(UPDATE, OPERATINGBLOCK, 8, 2);

    COLOURS(PFG, panel_background);
    WRITEAT(3, 3, "Active: ");
    pc::text_color(SFG);
    Integer mode_position = VFOABLOCK + MODEOFFSET;
    if (memory_recall) {
        WRITEAT(11, 3, "MEMORY ");
        // A memory number above 9 names no channel: no mode is shown for it.
        const Byte memory = UPDATE[MEMORYNUMBER];
        mode_position = memory <= 9 ? static_cast<Integer>(MEMORYBLOCK(memory) + MODEOFFSET) : 0;
    } else if (flags & VFOBBIT) {
        WRITEAT(11, 3, "VFO B ");
        mode_position = VFOBBLOCK + MODEOFFSET;
    } else {
        WRITEAT(11, 3, "VFO A ");
    }
    if (flags & SPLITBIT)
        pc::write_char(UPDOWNARROW);
    else if (!memory_recall)
        pc::write(" ");
    // Only "MEMORY " with the split mark reaches the title area's separator;
    // otherwise it is drawn again over a mark an earlier header left there.
    if (!(memory_recall && (flags & SPLITBIT))) PUTCELL(LIGHTVERTICAL, title_separator_col, 3, SBA);

    pc::text_color(PFG);
    WRITEAT(3, 4, "Mode:          ");
    pc::text_color(SFG);
    WRITEAT(9, 4, flags & GENCOVERAGEBIT ? "Gen/" : "Ham/");
    if (mode_position != 0) SHOWMODE(UPDATE, mode_position, 13, 4);
    COLOURS(SFG, panel_background);
    if (flags & CLARIFIERBIT) {
        pc::write(" ");
        pc::write_char(LEFTRIGHTARROW);
    } else {
        pc::write("  ");
    }
    default_colours();
}

void LISTRECORDS(Integer PAGENUMBER, Integer RECORD, Integer COUNT)
{
    for (Integer i = 1; i <= COUNT; ++i) {
        Integer n = 0;
        Integer row = i;
        if (RECORD != 0) {
            n = RECORD;
            row = RECORD % 10 == 0 ? Integer{10} : static_cast<Integer>(RECORD % 10);
        } else {
            n = static_cast<Integer>(PAGENUMBER * 10 + i);
        }
        pc::go_to_xy(2, row);
        PString<70> line;
        if (n >= 1 && n <= DATAFILEREC && n <= 100) {
            const DATRECORD record = CUTDATRECORD(MEMARRAY[n]);
            Byte param = 0;
            // An unknown letter: the column stays blank.
            const PString<3> mode = MODEPARAM(record.MODE, param) ? MODETEXT(param) : PString<3>("   ");
            line = PString<255>("   ") + record.DISPFREQ + "   " + PString<1>::of(record.OFFSET) + "   " + mode + "  " + record.DESC;
        }
        pc::write_number(n, 3);
        pc::write(line.view());
    }
}
