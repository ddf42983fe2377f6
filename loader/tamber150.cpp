// The command-line memory loader: programs the radio's ten memory channels
// from a memory datafile, with a few plain lines on the console (the
// standard output) and no screens.
//
// Command line:  tamber CODE [/2]
//   CODE  the datafile's code: its first three characters, upper-cased, name
//         "Y767" + CODE + ".MEM" in the current directory (2mr reads
//         Y7672MR.MEM, abcd reads Y767ABC.MEM).  They must be letters or
//         digits, as the codes of the datafiles are: anything else (no code
//         at all, a path separator, a point, a blank, an option's "-")
//         refuses the code before a port is touched.
//   /2    exactly: the radio is on port 2; anything else or nothing: port 1.
//
// The course: the start line; the code checked; the radio port opened (a
// device that cannot be taken ends the run there); CAT
// on; the datafile opened and "DataFile:"
// and its name printed; VFO A selected; the nine header lines skipped; then
// for memory channel 0 to 9 the next line: one of 26 characters or fewer
// holds no record and leaves its channel alone; a record that is refused is
// named on stderr and nothing of it reaches the console or the radio; any
// other shows a "Loading" line and goes to the radio as four commands
// (select the channel, set the frequency, set the mode, VFO to memory);
// memory operation selected; CAT off (with its three tries,
// loader/kovacomm_tamber.cpp); the end line.  A record is refused when the band check
// refuses its frequency (a field that is not a number included) or its mode
// letter is none of L U C A F K: as the parameter of instruction 0Ah, any
// other code would select another function of the radio (30h split, 50h
// memory to VFO, 60h VFO to memory).  A bad echo on any command of a record
// ends that record: its frequency and mode never reach the channel selected
// before, and no channel is stored with half a record.
//
// stdout carries the console lines; stderr says why a datafile could not be
// read, for each record not loaded why, and at the end whether the file held
// no record at all, what went wrong with the radio, and whether the radio
// may have been left under CAT (no try of the last CAT off taken, also on
// the way out after a signal).  Each diagnostic line
// is written where the console's line is empty, so on a terminal the two
// never run into each other.  The band check's own alarm writes into video
// memory, which a line-output program does not show; its pause is kept.
//
// Exit status, the first that applies:
//   2  no code, or one that is not letters or digits, or the radio port's
//      device cannot be taken (the runner says why): nothing was sent
//   3  the datafile was not found or cannot be read (CAT on and off were
//      still sent)
//   4  the radio echoed some command wrongly or not at all: records may not
//      be loaded, and the radio may be left under CAT control
//   1  every command went through, but records of the file were refused
//      (a frequency outside the bands or not a number, an unknown mode), or
//      the file held no record at all
//   0  every record of the file was loaded
#include "loader/tamber150.h"

#include "modules/kovacomm.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Integer memory_channels = 10;
constexpr int not_found_pause_ms = 1000;
constexpr int line_blanks = 37;  // what clears the "Loading" line

bool in_code(Char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

PString<255> port_name()
{
    return "COM" + WHOLETEXT(RADIOPORT);
}

// A diagnostic line on stderr.
void diagnose(const PString<255>& LINE)
{
    pc::write_error_line(LINE.view());
}

// One transaction, counted: whether the radio echoed the command right.
bool send(STRING5 PARAM, Integer STATUSUPDATESIZE, LOADTALLY& TALLY)
{
    CATSEND(PARAM, STATUSUPDATESIZE);
    if (ECHOVALID)
        ++TALLY.GOODECHOES;
    else
        ++TALLY.BADECHOES;
    return ECHOVALID;
}

void record_not_loaded(Integer RECNO, PString<255> why)
{
    diagnose(PString<255>("tamber: memory ") + WHOLETEXT(RECNO) + ": " + why + "; not loaded.");
}

// Whether the control program's radio, with the 430 MHz band module, takes
// a frequency that this loader's band check refuses.
bool needs_module_70b(Real FREQTUNE)
{
    BANDSETTINGS with_module = BUILTINBANDS();
    with_module.MODULE70B = true;
    return !MODULE70B && WITHINBANDS(FREQTUNE, with_module);
}

// On leaving: whether the radio may have been left under CAT, its panel
// locked, because no try of the last CAT off was taken.  An exit procedure,
// for every way out, registered before CATEXITPROC so that it runs after it.
void cat_left_note()
{
    if (CATOFFPENDING)
        diagnose("tamber: the radio did not take the last CAT off: it may still be under CAT control, its panel locked; "
                 "run tamber again, or switch the radio off and on.");
}

// Why the record cannot be loaded, or nothing when it can.
PString<255> refusal(const MEMRECORD& RECORD, Real FREQTUNE, bool MODEOK)
{
    if (FREQERRORFLAG && FREQTUNE == 0) return "\"" + RECORD.FREQSTRING + "\" is not a frequency in 10 Hz units";
    if (FREQERRORFLAG && needs_module_70b(FREQTUNE))
        return DECIMALTEXT(FREQTUNE, 5) + " MHz needs the 430 MHz band module, which this loader is built without (MODULE70B)";
    if (FREQERRORFLAG) return DECIMALTEXT(FREQTUNE, 5) + " MHz is outside this radio's bands";
    if (!MODEOK) return "mode letter \"" + PString<1>::of(RECORD.MODE) + "\" is not one of L U C A F K";
    return {};
}

}  // namespace

bool MEMFILENAME(PString<255> CMDLINESTR, PString<12>& FNSTRING)
{
    PString<3> SERSTRING;
    for (int i = 1; i <= CMDLINESTR.length(); ++i) SERSTRING += UPCASE(CMDLINESTR[i]);
    FNSTRING = "Y767" + SERSTRING + ".MEM";
    if (SERSTRING.empty()) return false;
    for (int i = 1; i <= SERSTRING.length(); ++i)
        if (!in_code(SERSTRING[i])) return false;
    return true;
}

void SETUPFT767()
{
    ASSIGNRADIOPORT(pc::param_str(2) == "/2" ? COM2PORT : COM1PORT);
    // The band check's alarm writes into video memory.
    SCREENSEG = VIDEOSEGMENT();
    REPEATER = false;
    TNC = false;  // the terminal port is never opened
    OPENRADIOPORT();
}

void LOADMEMORIES(PString<255> CMDLINESTR, LOADTALLY& TALLY)
{
    PString<12> FNSTRING;
    MEMFILENAME(CMDLINESTR, FNSTRING);
    if (!Y767MEMDATAFILE.open(FNSTRING.view())) {
        pc::write_line("Cannot find memory data file.");
        pc::write_line("Memory channels will NOT be loaded.");
        if (Y767MEMDATAFILE.missing())
            diagnose("tamber: cannot find " + FNSTRING + " in this directory (usage: tamber CODE [/2])");
        else
            diagnose("tamber: cannot read " + FNSTRING + ": " + PString<255>(Y767MEMDATAFILE.refusal()));
        pc::delay_ms(not_found_pause_ms);
        return;
    }
    TALLY.FILEFOUND = true;
    pc::write("DataFile: ");
    pc::write_line(FNSTRING.view());
    send(SELECTCOMMAND(VFOA), SHORTREPLY, TALLY);
    SKIPHEADER(Y767MEMDATAFILE);

    for (Integer RECNO = 0; RECNO < memory_channels; ++RECNO) {
        READDATALINE(Y767MEMDATAFILE);
        if (Y767MEMFILEPARAMS.length() <= LONGESTNONRECORD) continue;
        ++TALLY.RECORDS;
        const MEMRECORD RECORD = CUTMEMRECORD(Y767MEMFILEPARAMS);
        const Real FREQTUNE = FIELDFREQ(RECORD.FREQSTRING);
        CHECKFREQ(FREQTUNE);
        const PString<10> LSDFREQ = MAKELSDMSD(RECORD.FREQSTRING, 8);
        const PString<10> FREQSET = FREQPARM(LSDFREQ, 8);
        Byte MODEBYTE = 0;
        const bool MODEOK = MODEPARAM(RECORD.MODE, MODEBYTE);

        pc::write(MULTSTRING(line_blanks, ' ').view());
        pc::write_char(13);
        // What the console says is what goes to the radio: a refused record
        // is named on stderr alone.
        if (const PString<255> why = refusal(RECORD, FREQTUNE, MODEOK); !why.empty()) {
            record_not_loaded(RECNO, why);
            ++TALLY.REFUSED;
            continue;
        }
        pc::write("Loading ");
        pc::write_real(FREQTUNE, 8, 5);
        pc::write(" MHz. to memory ");
        pc::write_number(RECNO);
        const bool taken = send(MEMORYCOMMAND(static_cast<Byte>(RECNO)), MODEREPLY, TALLY) &&
                           send(FREQCOMMAND(FREQSET), SHORTREPLY, TALLY) && send(MODECOMMAND(MODEBYTE), MODEREPLY, TALLY) &&
                           send(VTOM, FULLREPLY, TALLY);
        if (!taken) record_not_loaded(RECNO, "bad echo from the radio");
    }
    send(SELECTCOMMAND(MEMORYOPERATION), SHORTREPLY, TALLY);
    pc::write_char(13);
    pc::write(MULTSTRING(line_blanks, ' ').view());
    Y767MEMDATAFILE.close();
}

int EXITSTATUS(const LOADTALLY& TALLY)
{
    if (!TALLY.FILEFOUND) return NOFILE;
    if (TALLY.BADECHOES > 0) return RADIOFAILED;
    if (TALLY.REFUSED > 0 || TALLY.RECORDS == 0) return SOMEREFUSED;
    return ALLLOADED;
}

void TAMBER()
{
    pc::write_char(10);
    pc::write_line("Yaesu FT-767GX memory loader");
    const PString<255> CMDLINESTR = pc::param_str(1);
    PString<12> FNSTRING;
    if (!MEMFILENAME(CMDLINESTR, FNSTRING)) {
        if (pc::param_count() == 0)
            diagnose("tamber: no datafile code given: a code is up to three letters or digits");
        else
            diagnose("tamber: \"" + CMDLINESTR + "\" is not a datafile code: a code is up to three letters or digits");
        diagnose("usage: tamber CODE [/2]   (2mr reads Y7672MR.MEM in the current directory)");
        pc::halt(BADCODE);
    }

    ZEROVARIABLES();
    SETUPFT767();
    // The radio was never reached: a host setting to change, not a radio to
    // look at (the runner names the device and why).
    if (pc::port_device_refused(static_cast<std::uint16_t>(RCOMBASE))) pc::halt(PORTREFUSED);
    CATOFFPENDING = false;
    pc::add_exit_procedure(cat_left_note);
    pc::add_exit_procedure(CATEXITPROC);  // no end from here on leaves the radio in CAT mode while a try can help
    LOADTALLY TALLY;
    send(CATON, FULLREPLY, TALLY);
    LOADMEMORIES(CMDLINESTR, TALLY);
    send(CATOFF, FULLREPLY, TALLY);
    pc::write_char(13);
    pc::write("Tamber Finished.");
    pc::write_char(10);
    pc::write_line();

    if (TALLY.FILEFOUND && TALLY.RECORDS == 0)
        diagnose("tamber: " + FNSTRING + " holds no record (a line longer than " + WHOLETEXT(LONGESTNONRECORD) +
                 " characters after the nine header lines); nothing was loaded.");
    if (TALLY.GOODECHOES == 0)
        diagnose("tamber: no good echo from the radio on " + port_name() + "; is it connected and switched on?");
    else if (TALLY.BADECHOES > 0)
        diagnose("tamber: bad echo from the radio on " + port_name() + " to " + WHOLETEXT(TALLY.BADECHOES) + " of " +
                 WHOLETEXT(TALLY.BADECHOES + TALLY.GOODECHOES) + " commands.");
    pc::halt(EXITSTATUS(TALLY));
}
