// The datafile screens: the memory datafiles that load the ten memory
// channels, and the VFO database browser that puts one record at a time
// into VFO A.
//
// A memory datafile is 9 header lines, then one record line per channel 0-9;
// a line of 26 characters or fewer is no record and leaves its channel
// alone.  Each record is stored as
//   memory channel n, frequency (VFO A), mode, VFO to memory
// between VFO A selected before the first and memory operation after the
// last.  A VFO database is 9 header lines, then up to 100 record lines, held
// in MEMARRAY and browsed ten to a page.
//
// A record that cannot go out as it stands is shown but not sent: a
// frequency outside the band limits (or no number) gets the band check's
// alarm, a mode letter outside the six the same alarm with its own text (as
// the parameter of instruction 0Ah any other code would select another
// function of the radio).
#include "modules/kovamvfo.h"

#include <cmath>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovaops.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Integer blue = 1;
constexpr Integer blinking_red = 4 + 16;  // as a text colour: red, blinking

// The alarm of a record whose mode letter names no mode: where and how the
// band check shows a refused frequency, in the same 17 cells.
void refuse_mode()
{
    ERRORALARM("   Mode error    ", 58, 8);
}

// A record of the memory load that was refused: its row, headed as the
// current contents of the memories, says in the alarm's colours, steady,
// that its memory kept what it held.
void not_loaded(Integer row, const char* why)
{
    COLOURS(SFG, EBG);
    // Up to the work area's edge, as the description it replaces.
    WRITEAT(34, row, (PString<46>(why) + ": memory NOT loaded." + MULTSTRING(46, ' ')).copy(1, 79 - 34 + 1));
    COLOURS(DFG, DBG);
}

// The files of the menus, each an eight-character stem filled up with
// blanks, a point and the extension.
constexpr const char* memory_files[] = {
    "Y76710M .MEM", "Y7672MR .MEM", "Y7676MR .MEM", "Y76770B .MEM", "Y767AMB .MEM", "Y767AMT .MEM",
    "Y767BEA .MEM", "Y767DEF .MEM", "Y767FAX .MEM", "Y767PAK .MEM", "Y767RTY .MEM", "Y767SKD .MEM",
    "Y767PM1 .MEM", "Y767PM2 .MEM", "Y767WCB .MEM", "Y767WCP .MEM", "Y767WPB .MEM",
};
static_assert(sizeof memory_files / sizeof memory_files[0] == 17);
constexpr const char* vfo_files[] = {
    "Y7672MR .DAT", "Y767BEA .DAT", "Y767MCH .DAT", "Y767PAK .DAT", "Y767SWA .DAT",
    "Y767SWB .DAT", "Y767TTA .DAT", "Y767TTB .DAT", "Y767TTC .DAT", "Y767UTC .DAT",
};
static_assert(sizeof vfo_files / sizeof vfo_files[0] == 10);

// The name on disk: the stem's trailing blanks are not part of it.
PString<12> file_name(PString<12> ENTRY)
{
    PString<12> stem = ENTRY.copy(1, 8);
    while (!stem.empty() && stem[stem.length()] == ' ') stem.set_length(stem.length() - 1);
    return stem + ENTRY.copy(9, 4);
}

// A menu's key, read without echo: a letter from A to LAST in either case
// chooses, Esc or End goes back to the main menu.  Other keys are ignored;
// the scan code that follows the 0 of a function or cursor key is not taken
// for a letter (F7 arrives as 0 and "A", End as 0 and "O").
bool file_chosen(Char LAST, Integer& CHOICE)
{
    for (;;) {
        AWAITKEY();
        const Char KEY = pc::read_key();
        if (KEY == 0) {
            if (pc::read_key() == ENDKEY) return false;
            continue;
        }
        if (KEY == ESCKEY) return false;
        const Char letter = UPCASE(KEY);
        if (letter >= 'A' && letter <= LAST) {
            CHOICE = static_cast<Integer>(letter - 'A');
            return true;
        }
    }
}

// A file menu's title, centred on row 4 in the title area's middle, and the
// work area cleared with the selection prompt.
void file_menu(STRING86 TITLE, STRING86 PROMPT, Integer PROMPTROW)
{
    pc::window(2, 2, 79, 4);
    CENTERTEXT(TITLE, 3);
    WORKWINDOW();
    pc::clear_window();
    KEYBAR("S");
    CENTERTEXT(PROMPT, static_cast<Integer>(PROMPTROW - pc::window_top() + 1));
}

// The message of a file that is not there, until the operator presses
// Enter; what is typed meanwhile echoes on the rest of the prompt's row,
// columns 46 to 79.
void missing_file(STRING86 WHAT, STRING86 CONSEQUENCE)
{
    COLOURS(blinking_red);
    WRITEAT(21, 11, WHAT);
    WRITEAT(21, 12, CONSEQUENCE);
    WRITEAT(21, 13, "Press return to continue.");
    WARBLE(1000, 800);
    char typed[79 - 46 + 1];
    pc::read_line(typed, sizeof typed, AWAITKEY);
    COLOURS(DFG);
}

void using_datafile(PString<12> FNSTRING)
{
    COLOURS(PFG, blue);
    WRITEAT(27, 8, " Using Datafile ");
    COLOURS(SFG, blue);
    pc::write((FNSTRING + " ").view());
    COLOURS(DFG);
}

bool empty_record(Integer R)
{
    return EMPTYDATRECORD(CUTDATRECORD(MEMARRAY[R]));
}

// The console window of the record lines: screen columns 5-79, rows 12-22.
void browse_window()
{
    pc::window(5, 12, 79, 22);
}

Integer bar_record()
{
    return static_cast<Integer>(10 * PAGE + BARPOS);
}

// The frame's lower edge back on row 24 after the browsing keys moved it to
// row 23: when the browser ends, and also when a failed transaction gives
// it up.
struct LowerEdgeRestored {
    LowerEdgeRestored() = default;
    ~LowerEdgeRestored()
    {
        LOWEREDGE();
        COLOURS(DFG);
    }
    LowerEdgeRestored(const LowerEdgeRestored&) = delete;
    LowerEdgeRestored& operator=(const LowerEdgeRestored&) = delete;
};

// A scan: the bar steps on and each record is sent as the bar reaches it,
// until a key is waiting, which is left for the browse loop.  Empty entries
// pass at once; when a whole round of them comes back to where it started,
// the database has nothing to send and the scan only waits for the key.
void scan(void (*STEP)())
{
    CATACTIVE();
    do {
        Integer passed = 0;
        do {
            STEP();
            ++passed;
        } while (empty_record(bar_record()) && passed < 100);
        if (empty_record(bar_record())) {
            while (!pc::key_pressed()) {
            }
            break;
        }
        SENDDATRECORD(PAGE, BARPOS);
    } while (!pc::key_pressed());
    CATINACTIVE();
}

// The frequency an offset record transmits on, in units of 10 Hz: its
// receive frequency moved by the repeater offset of its band.
Real offset_transmit(const DATRECORD& record)
{
    const Real RECEIVE = std::round(FIELDFREQ(record.FREQSTRING) * 100000.0);
    if (record.OFFSET == '-') return RECEIVE - REPEATEROFFSET(RECEIVE);
    if (record.OFFSET == '+') return RECEIVE + REPEATEROFFSET(RECEIVE);
    return RECEIVE;
}

}  // namespace

// ------------------------------------------------------------------ datafile readers

void READVFORECORDS()
{
    for (Integer entry = 1; entry <= 100; ++entry) MEMARRAY[entry] = MULTSTRING(32, ' ');
    SKIPHEADER(Y767VFODATAFILE);
    // The database holds 100 records: lines after the hundredth are not read.
    DATAFILEREC = 0;
    while (!Y767VFODATAFILE.at_end() && DATAFILEREC < 100) {
        READDATALINE(Y767VFODATAFILE);
        ++DATAFILEREC;
        MEMARRAY[DATAFILEREC] = DATENTRY(Y767MEMFILEPARAMS);
    }
    Y767VFODATAFILE.close();
}

// ------------------------------------------------------------------ memory datafiles

void CHOOSEMEMFILE()
{
    file_menu("  - Load Memories from Database File -    ", "Choose a Memory Datafile:", 6);
    DRAWLINE("V", 41, 0, 8, 22, SBA, LIGHTVERTICAL);

    static constexpr const char* left_half[] = {
        "A. 10 meter FM band repeaters.",      "B.  2 meter FM band repeaters.",     "C.  6 meter FM band repeaters.",
        "D. 70cM (B) band repeaters.",         "E. AM broadcast band.",              "F. AMTOR/SITOR frequencies.",
        "G. 10 meter CW BEACON frequencies.",  "H. DEFAULT/TIME signal frequencies.", "I. WEFAX/WIREPHOTO frequencies.",
        "J. HF/VHF packet frequencies.",       "K. RTTY/PRESS frequencies.",         "L. \"SKED\" frequencies.",
        "M. PMS scan, CW band: 10M thru 20M.", "N. PMS scan, SSB band: 10M thru 20M.",
    };
    struct Text {
        Integer col, row;
        const char* text;
    };
    // The W1AW files with their schedules.
    static constexpr Text right_half[] = {
        {44, 8, "O. W1AW CW bulletins."},        {47, 9, "Daily: 5/8/11pm; MTWThF-10am."},
        {44, 11, "P. W1AW code practice."},      {47, 12, "slow speed: MWF-9am/7pm;"},
        {59, 13, "TThSSn-4/10pm."},              {47, 14, "fast speed: MWF-4/10pm;"},
        {59, 15, "TTh-9am; TThSSn-7pm."},        {44, 17, "Q. W1AW SSB/RTTY bulletins."},
        {47, 18, "SSB  Daily: 9:45pm, 12:45am."}, {47, 19, "RTTY Daily: 6/9/12pm;"},
        {59, 20, "MTWThF-11am."},
    };
    COLOURS(RFG);
    Integer row = 8;
    for (const char* line : left_half) WRITEAT(3, row++, line);
    for (const Text& t : right_half) WRITEAT(t.col, t.row, t.text);
    COLOURS(DFG);
    WRITEAT(29, 23, "Above times are EST & EDT.");

    GOTOSCREEN(56, 6);
    Integer choice = 0;
    if (file_chosen('Q', choice)) LOADMEMFILE(file_name(memory_files[choice]));
}

void LOADMEMFILE(PString<12> FNSTRING)
{
    KEYBAR("W");
    WORKWINDOW();
    COLOURS(DFG);
    pc::clear_window();
    if (!Y767MEMDATAFILE.open(FNSTRING.view())) {
        missing_file("Cannot find FT-767 memory channel data file.", "Memory channels will NOT be loaded.");
        return;
    }
    using_datafile(FNSTRING);
    WRITEAT(6, 10, "Memory   Frequency   Tone  ");
    WRITEAT(34, 10, "Identifier, Description, Offset, Notes");
    DRAWLINE("H", 6, 75, 11, 0, SBA, LIGHTHORIZONTAL);
    for (const Integer col : {Integer{9}, Integer{26}, Integer{31}}) DRAWLINE("V", col, 0, 12, 21, SBA, LIGHTVERTICAL);
    SKIPHEADER(Y767MEMDATAFILE);

    CATACTIVE();
    CATSEND(SELECTCOMMAND(VFOA), SHORTREPLY);
    for (Integer RECNO = 0; RECNO <= 9; ++RECNO) {
        READDATALINE(Y767MEMDATAFILE);
        if (Y767MEMFILEPARAMS.length() <= LONGESTNONRECORD) continue;
        const MEMRECORD record = CUTMEMRECORD(Y767MEMFILEPARAMS);
        const auto row = static_cast<Integer>(12 + RECNO);
        COLOURS(PFG);
        GOTOSCREEN(7, row);
        pc::write_number(RECNO);
        WRITEAT(13, row, record.DISPFREQ);
        WRITEAT(21, row, "MHz.");
        WRITEAT(28, row, record.TONE);
        // As much of the description as the row holds, up to the work area's
        // edge: the rest would run on into the next channel's row.
        WRITEAT(34, row, record.DESC.copy(1, 79 - 34 + 1));
        COLOURS(DFG);

        const Real FREQTUNE = FIELDFREQ(record.FREQSTRING);
        CHECKFREQ(FREQTUNE);
        const PString<10> LSDFREQ = MAKELSDMSD(record.FREQSTRING, 8);
        const PString<10> FREQSET = FREQPARM(LSDFREQ, 8);
        if (FREQERRORFLAG) {
            not_loaded(row, "Frequency error");
            continue;
        }
        Byte mode = 0;
        if (!MODEPARAM(record.MODE, mode)) {
            refuse_mode();
            not_loaded(row, "Mode error");
            continue;
        }
        STOREMEMORY(static_cast<Byte>(RECNO), FREQSET, mode);
    }
    CATSEND(SELECTCOMMAND(MEMORYOPERATION), SHORTREPLY);
    CATINACTIVE();

    WRITEAT(20, 23, "     Current contents of all memories.");
    HEADERLINE();
    KEYBAR("M");
    Y767MEMDATAFILE.close();
}

// ------------------------------------------------------------------ VFO database

void CHOOSEVFOFILE()
{
    file_menu("   - Load VFO<A> from Database File -     ", "Choose a VFO Datafile:", 7);
    static constexpr const char* lines[] = {
        "A. 2 Meter FM voice repeaters.",
        "B. 10 Meter CW BEACON frequencies.",
        "C. International MARINE radiotelephone channels.",
        "D. 2 Meter PACKET BBS frequencies.",
        "E. International Shortwave 2.000 - 11.500 MHz.",
        "F. International Shortwave 11.600 - 28.000 MHz.",
        "G. Commercial radioteletype 2.024 - 14.565 MHz.",
        "H. Commercial radioteletype 14.568 - 19.280 MHz.",
        "I. Commercial radioteletype 19.565 - 25.337 MHz.",
        "J. International Shortwave by day of week & UTC time.",
    };
    COLOURS(RFG);
    Integer row = 9;
    for (const char* line : lines) WRITEAT(11, row++, line);
    COLOURS(DFG);

    GOTOSCREEN(56, 7);
    Integer choice = 0;
    if (file_chosen('J', choice)) LOADVFOFILE(file_name(vfo_files[choice]));
}

void LOADVFOFILE(PString<12> FNSTRING)
{
    const LowerEdgeRestored restored;
    WORKWINDOW();
    COLOURS(DFG);
    pc::clear_window();
    if (!Y767VFODATAFILE.open(FNSTRING.view())) {
        missing_file("Cannot find FT-767 VFO database file.", "VFO A will NOT be loaded.");
        return;
    }
    DATAFILEREC = 0;
    PAGE = 0;
    BARPOS = 1;
    using_datafile(FNSTRING);
    KEYBAR("V");
    WRITEAT(6, 10, "Record  Freq   Ofs  Mode   ");
    WRITEAT(34, 10, "Identifier, Description, Notes");
    DRAWLINE("H", 6, 75, 11, 0, SBA, LIGHTHORIZONTAL);

    browse_window();
    READVFORECORDS();
    SHOWDATPAGE();
    for (;;) {
        Char KEY = 0;
        GETKEY(KEY);
        switch (KEY) {
        case ENTERKEY:
            CATACTIVE();
            SENDDATRECORD(PAGE, BARPOS);
            CATINACTIVE();
            break;
        case UPKEY: BARUP(); break;
        case DOWNKEY: BARDOWN(); break;
        case PGUPKEY:
            PAGE = static_cast<Integer>(PAGE == 0 ? 9 : PAGE - 1);
            BARPOS = 10;
            SHOWDATPAGE();
            break;
        case PGDNKEY:
            PAGE = static_cast<Integer>(PAGE == 9 ? 0 : PAGE + 1);
            BARPOS = 1;
            SHOWDATPAGE();
            break;
        case LEFTKEY: scan(BARUP); break;
        case RIGHTKEY: scan(BARDOWN); break;
        case ENDKEY: return;
        default: break;
        }
    }
}

void SHOWDATPAGE()
{
    COLOURS(PFG);
    pc::clear_window();
    LISTRECORDS(PAGE, 0, 10);
    COLOURS(BFG, BBG);
    LISTRECORDS(PAGE, bar_record(), 1);
    COLOURS(PFG);
    pc::go_to_xy(1, BARPOS);
}

void BARUP()
{
    if (--BARPOS == 0) {
        BARPOS = 10;
        PAGE = static_cast<Integer>(PAGE == 0 ? 9 : PAGE - 1);
        SHOWDATPAGE();
    }
    COLOURS(BFG, BBG);
    LISTRECORDS(PAGE, bar_record(), 1);
    COLOURS(PFG);
    LISTRECORDS(PAGE, static_cast<Integer>(BARPOS == 10 ? 10 * PAGE + 1 : bar_record() + 1), 1);
    pc::go_to_xy(1, BARPOS);
}

void BARDOWN()
{
    if (++BARPOS == 11) {
        BARPOS = 1;
        PAGE = static_cast<Integer>(PAGE == 9 ? 0 : PAGE + 1);
        SHOWDATPAGE();
    }
    COLOURS(BFG, BBG);
    LISTRECORDS(PAGE, bar_record(), 1);
    COLOURS(PFG);
    LISTRECORDS(PAGE, static_cast<Integer>(BARPOS == 1 ? 10 * PAGE + 10 : bar_record() - 1), 1);
    pc::go_to_xy(1, BARPOS);
}

void SENDDATRECORD(Integer P, Integer B)
{
    const auto R = static_cast<Integer>(10 * P + B);
    if (empty_record(R)) return;
    const DATRECORD record = CUTDATRECORD(MEMARRAY[R]);
    const Real FREQTUNE = FIELDFREQ(record.FREQSTRING);
    const PString<10> LSDFREQ = MAKELSDMSD(record.FREQSTRING, 8);
    const PString<10> FREQSET = FREQPARM(LSDFREQ, 8);
    CHECKFREQ(FREQTUNE);
    if (FREQERRORFLAG) return;
    Byte mode = 0;
    if (!MODEPARAM(record.MODE, mode)) {
        refuse_mode();
        return;
    }
    const STRING5 mode_command = MODECOMMAND(mode);

    const bool offset = record.OFFSET != ' ';
    // Where the offset takes the transmitter outside the bands (449.000 +5
    // MHz, a 6 m record above 53 MHz with +), the record is refused as a
    // typed frequency would be: VFO B and the split stay as they are.
    if (offset) {
        CHECKFREQ(offset_transmit(record) / 100000.0);
        if (FREQERRORFLAG) return;
    }
    // The notice sits in the work area's first row, above the list.
    const STRING86 offset_notice = STRING86::of(UPDOWNARROW) + " = Offset operation";
    if (offset) {
        WORKWINDOW();
        COLOURS(RFG);
        WRITEAT(3, 6, offset_notice);
        browse_window();
        CATSEND(SELECTCOMMAND(VFOB), SHORTREPLY);
        CATSEND(FREQCOMMAND(OFFSETFREQSET(P, B)), SHORTREPLY);
        CATSEND(mode_command, MODEREPLY);
    }
    CATSEND(SELECTCOMMAND(VFOA), SHORTREPLY);
    CATSEND(FREQCOMMAND(FREQSET), SHORTREPLY);
    CATSEND(mode_command, MODEREPLY);
    // The split flag as of the last whole record (CAT on or the last check):
    // the replies since then were too short to reach it.  A simplex record
    // after a repeater leaves split off, or the radio would transmit on the
    // repeater's input still in VFO B.
    const bool split_on = (UPDATE[FLAGBYTE] & SPLITBIT) != 0;
    if (!offset) {
        CATSEND(ACLR, TOGGLEREPLY);
        if (split_on) {
            CATSEND(SPLITTOG, TOGGLEREPLY);
            // Simplex now: the notice of an earlier offset record goes.
            WORKWINDOW();
            COLOURS(DFG);
            WRITEAT(3, 6, MULTSTRING(static_cast<Integer>(offset_notice.length()), ' '));
            browse_window();
        }
    } else if (!split_on) {
        CATSEND(SPLITTOG, TOGGLEREPLY);
    }

    // The record sent stands out until its line is drawn again.
    COLOURS(SFG);
    LISTRECORDS(P, R, 1);
    CATSEND(CHECK, FULLREPLY);
    HEADERLINE();
    browse_window();
    COLOURS(PFG);
    pc::go_to_xy(1, BARPOS);
    BEEP(4000);
}

PString<10> OFFSETFREQSET(Integer P, Integer B)
{
    return FREQPARM(MAKELSDMSD(MAKEFREQINT(offset_transmit(CUTDATRECORD(MEMARRAY[10 * P + B]))), 8), 8);
}
