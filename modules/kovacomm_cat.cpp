// The CAT transaction of the control program: the other half of KOVACOMM.
//
// Wire protocol of one transaction (radio port, 4800 baud, 8N2):
//   1  to radio    the 5 command bytes          RICD ms after each, then 225 ms
//   2  from radio  the echo: the same 5 bytes   read after that wait
//   3  to radio    the acknowledge 00 00 00 00 0B, only after a correct echo,
//                  25 ms after the echo was judged; RICD ms after each byte,
//                  then 15 ms per expected reply byte
//   4  from radio  n status bytes, record position 86 first
// With prompt timing the waits of steps 1 and 3 end as soon as the echo's
// 5 bytes, or the n status bytes, are in (AWAITRADIO).
#include "modules/kovacomm_cat.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "modules/kovadisp.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Integer indicator_attr = 31;  // bright white on blue
constexpr Integer label_attr = 30;      // yellow on blue
constexpr int judge_pause_ms = 25;

// CATFAILURE while a failure screen shows, however it is left.
struct FailureShowing {
    FailureShowing() { CATFAILURE = true; }
    ~FailureShowing() { CATFAILURE = false; }
    FailureShowing(const FailureShowing&) = delete;
    FailureShowing& operator=(const FailureShowing&) = delete;
};

// Below a radio's silence, on the lines the screen leaves blank: why the
// host's device behind the radio port is not there to answer (another
// program holds it, it went away), so that the operator knows what to do
// before the run ends and says it again.  Word-wrapped, each line centred.
void show_device_problem()
{
    const std::string problem = pc::port_device_problem(static_cast<std::uint16_t>(RCOMBASE));
    constexpr std::size_t width = 72;
    COLOURS(DFG, DBG);
    Integer row = 9;
    std::size_t at = 0;
    while (at < problem.size() && row <= 18) {
        std::size_t end = std::min(problem.size(), at + width);
        if (end < problem.size()) {
            const std::size_t blank = problem.rfind(' ', end);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        const std::string_view line = std::string_view(problem).substr(at, end - at);
        pc::go_to_xy(static_cast<int>(41 - line.size() / 2), row++);  // as the message above
        pc::write(line);
        at = end;
        while (at < problem.size() && problem[at] == ' ') ++at;
    }
}

// The common course of both failure screens; `details` draws what lies
// between the warble and the prompt.
template <typename Details>
void failure_screen(const STRING86& message, Details details)
{
    const FailureShowing showing;
    WORKWINDOW();
    ERRORALARM(message, 0, 7);
    WARBLE(3000, 2400);
    details();
    FLUSHRBUFFER();
    KEYBAR("M");
    WORKWINDOW();
    pc::clear_window();
    CLOCKFLAG = true;
}

}  // namespace

// The "Inst" indicator shows while the bytes go out; an echo is heard from
// the block's last byte on.
void SENDIT(STRING5 BYTES, Integer SUS, Integer EXPECTED, bool ECHOED)
{
    SCREENWRITE(PString<255>("Inst") + STRING86::of(RIGHTPOINTER) + "     ", INSTCOL, INDICATORROW, indicator_attr);
    const Integer mark = SENDBLOCK(BYTES, ECHOED);
    SCREENWRITE("      ", INSTCOL, INDICATORROW, indicator_attr);
    AWAITRADIO(BYTES, mark, SUS, EXPECTED, ECHOED);
}

namespace {

// One transaction without its failure screens: false when the echo never
// matched (and nothing was acknowledged).
bool transact(STRING5 PARAM, Integer STATUSUPDATESIZE)
{
    const Integer n = STATUSUPDATESIZE;
    FLUSHRBUFFER();
    INST = PARAM;
    SETECHO(ECHOPRESET);
    CLOCKFLAG = false;
    ECHOVALID = false;
    Integer tries = 0;
    if (MAIN) SCREENWRITE("   ", CLOCKMARKCOL, CLOCKMARKROW, indicator_attr);

    if (TEST) {
        SETECHO(INST);
        ECHOVALID = true;
    } else if (ONEWAY) {
        // An interface that does not echo: the command goes out and is taken
        // as received, without waiting for an echo.
        SENDIT(PARAM, 0, 0);
        SETECHO(INST);
        ECHOVALID = true;
    } else {
        do {
            SETECHO(ECHOPRESET);
            SENDIT(PARAM, ECHOWAIT, ECHOLENGTH, true);
            const bool echoed = TAKEECHO();
            SCREENWRITE("     ", ECHOCOL, INDICATORROW, indicator_attr);
            if (echoed) {
                SCREENWRITE(PString<255>(STRING86::of(LEFTPOINTER)) + "Echo", ECHOCOL, INDICATORROW, indicator_attr);
                pc::delay_ms(judge_pause_ms);
                ECHOVALID = true;
            } else {
                ++tries;
                PString<255> counter = "Try ";
                counter += static_cast<Char>('0' + tries);
                SCREENWRITE(counter, ECHOCOL, INDICATORROW, indicator_attr);
                FLUSHRBUFFER();
                pc::delay_ms(judge_pause_ms);
            }
        } while (!ECHOVALID && tries < 3);
    }

    if (!ECHOVALID) return false;

    if (!TEST) {
        ACKNOWLEDGE(n, SENDIT);
        if (CATTAKENPROC) CATTAKENPROC(n);
    }
    CLOCKFLAG = true;
    return true;
}

void show_cat_inactive()
{
    SCREENWRITE("CAT: ", CATLABELCOL, INDICATORROW, label_attr);
    SCREENWRITE(" Inactive ", INSTCOL, INDICATORROW, indicator_attr);
}

}  // namespace

void CATSEND(STRING5 PARAM, Integer STATUSUPDATESIZE)
{
    if (transact(PARAM, STATUSUPDATESIZE)) return;
    if (ECHOTEXT() == ECHOPRESET)
        COMMERROR();
    else
        COMMANDERROR();
    // The radio took CAT on for this operation: it is not left in CAT mode.
    // A CAT off it did not take is not tried again.
    if (PARAM == CATOFF) CATLINKON = false;
    CATEXITPROC();
    throw OPERATIONABANDONED{};
}

void CATEXITPROC()
{
    if (!CATLINKON) return;
    if (transact(CATOFF, FULLREPLY)) show_cat_inactive();
    CATLINKON = false;
    CLOCKFLAG = true;
}

void CATLEFTNOTE()
{
    if (CATOFFPENDING)
        pc::write_error_line("kova: the radio did not take the last CAT off: it may still be under CAT control, its panel "
                             "locked; start kova again, or switch the radio off and on.");
}

void CATACTIVE()
{
    // Registered first, so that it runs after the last try of CATEXITPROC.
    pc::add_exit_procedure(CATLEFTNOTE);
    pc::add_exit_procedure(CATEXITPROC);
    CATSEND(CATON, FULLREPLY);
    SCREENWRITE("CAT: ", CATLABELCOL, INDICATORROW, label_attr);
}

void CATINACTIVE()
{
    CATSEND(CATOFF, FULLREPLY);
    show_cat_inactive();
}

void HEXDUMP(STRING5 S, Integer COL, Integer ROW)
{
    pc::go_to_xy(COL, ROW);
    COLOURS(SFG, DBG);
    for (int i = 1; i <= S.length(); ++i) {
        WRITEHEX(S[i]);
        pc::write(" ");
    }
    COLOURS(DFG, DBG);
}

void COMMERROR()
{
    failure_screen(COMERR, [] { show_device_problem(); });
}

void COMMANDERROR()
{
    failure_screen(CMDERR, [] {
        COLOURS(DFG, DBG);
        pc::go_to_xy(31, 9);
        pc::write("Inst:");
        pc::go_to_xy(31, 10);
        pc::write("Echo:");
        HEXDUMP(INST, 38, 9);
        HEXDUMP(ECHOTEXT(), 38, 10);
    });
}

void READUPDATEFILE()
{
    if (!UPDATEFILE.open("UPDATE.DUM")) {
        ERRORALARM(TFILEERR, 0, 12);
        WARBLE(1000, 800);
        KEYBAR("M");
        return;
    }
    char line[86];
    const std::size_t length = UPDATEFILE.read_line(line, sizeof line);
    UPDATE = FIFO(STRING86(std::string_view(line, length)));
    UPDATEFILE.close();
}
