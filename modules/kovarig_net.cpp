// The rig-control bridge in the program: its clients, its interrupt and its
// timer tick, the changes carried out while the program waits for a key, and
// the radio read again for the clients at the main menu.
//
// A place's state (RIGPLACES) belongs to one connection: when the listener's
// connection number for the place is another, the client before has gone and
// its line and its change are forgotten.  A change, from its line to its
// reply:
//   waiting     RIGINTERRUPT checked it; the client's next line is read and
//               held (HELD) unless it is a change of the same kind, which
//               takes this one's place (this one's RPRT 0 owed, OWED, and
//               written just before the newer one's)
//   running     a wait for a key carries it out (carry_out_oldest); the
//               client is not read meanwhile
//   answered    "RPRT n" written; the held line and the client's further
//               lines are read
// A newer change of the same kind from any client takes the place of a
// waiting one; another client's is answered RPRT 0 at once.  A waiting change whose deadline passes is answered RPRT -5
// by RIGTICK; while a failure screen shows (CATFAILURE), RIGTICK answers the
// waiting and the running change RPRT -6.
// The interrupt and the tick run between the main program's steps and never
// wait; the tick cannot come in the middle of the interrupt (which keeps
// interrupts off), nor the interrupt in the middle of the tick (the timer's
// line, in service, holds the listener's back).  carry_out_oldest looks at
// a place only before and after its CAT sequence, and answers only a client
// that is still the one that asked.
#include "modules/kovarig.h"

#include <algorithm>
#include <array>
#include <limits>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovaops.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr Byte end_of_interrupt = 0x20;

Integer place_count()
{
    return static_cast<Integer>(std::min<int>(pc::net_places(), RIGMAXPLACES));
}

// Whether the BIOS count has reached DEADLINE, across midnight too (the
// deadline is never more than a few seconds ahead).
bool reached(std::uint32_t DEADLINE)
{
    return (BIOSTICKS() + BIOSTICKSPERDAY - DEADLINE) % BIOSTICKSPERDAY < BIOSTICKSPERDAY / 2;
}

// Ticks since the BIOS count was SINCE, across midnight too.
std::uint32_t ticks_since(std::uint32_t SINCE)
{
    return (BIOSTICKS() + BIOSTICKSPERDAY - SINCE) % BIOSTICKSPERDAY;
}

void write_reply(Integer PLACE, const RIGREPLY& REPLY)
{
    if (REPLY.LENGTH > 0) pc::net_write(PLACE, REPLY.TEXT());
}

void forget(Integer PLACE, std::uint32_t CONNECTION)
{
    RIGPLACES[PLACE] = RIGPLACE{};
    RIGPLACES[PLACE].CONNECTION = CONNECTION;
}

// Changes of the same kind: a frequency or a mode set by the same command
// for the same VFO.
bool same_kind(const RIGREQUEST& A, const RIGREQUEST& B)
{
    return A.KIND == B.KIND && A.VFO == B.VFO && (A.KIND == 'F' || A.KIND == 'M' || A.KIND == 'I' || A.KIND == 'X');
}

// A report owed to the client at PLACE, written just before the report of
// its change; what no longer fits is written at once.
void owe(Integer PLACE, const RIGREPLY& REPLY)
{
    RIGPLACE& p = RIGPLACES[PLACE];
    if (p.OWED.length() + static_cast<int>(REPLY.LENGTH) > static_cast<int>(decltype(p.OWED)::capacity)) {
        pc::net_write(PLACE, p.OWED.view());
        p.OWED = {};
        write_reply(PLACE, REPLY);
        return;
    }
    p.OWED += REPLY.TEXT();
}

// A newer change takes the place of any of its kind still waiting, which
// is answered as done: the radio ends as the newer one leaves it, as if it
// had been set and then set again.  Another client's is answered at once.
// The same client's is answered just before the newer one, when that is
// done: a client that sent its change again after its own time-out reads
// the reply of the one it sent last, not of the one it gave up on.
void take_change(Integer PLACE, const RIGREQUEST& REQUEST)
{
    for (Integer place = 1; place <= place_count(); ++place) {
        RIGPLACE& other = RIGPLACES[place];
        if (other.REQUEST.KIND == 0 || other.RUNNING || !same_kind(other.REQUEST, REQUEST)) continue;
        RIGREPLY reply;
        RIGREPORT(other.REQUEST, RIGOK, reply);
        if (place == PLACE)
            owe(place, reply);
        else
            write_reply(place, reply);
        other.REQUEST = {};
    }
    RIGPLACE& p = RIGPLACES[PLACE];
    p.REQUEST = REQUEST;
    p.DEADLINE = (BIOSTICKS() + RIGWAITTICKS) % BIOSTICKSPERDAY;
    p.ORDER = ++RIGORDER;
}

void answer_line(Integer PLACE)
{
    RIGPLACE& p = RIGPLACES[PLACE];
    RIGREPLY reply;
    RIGREQUEST request;
    RIGACTION action = RIGACTION::ANSWERED;
    if (p.OVERLONG) {
        RIGREPORT({}, RIGEINVAL, reply);
    } else {
        action = RIGCOMMAND(p.LINE, request, reply);
    }
    const PString<RIGLINELENGTH> line = p.LINE;
    p.LINE = {};
    p.OVERLONG = false;
    // While a failure screen shows, the radio is known not to answer.
    if (action == RIGACTION::CHANGE && CATFAILURE) {
        RIGREPORT(request, RIGEIO, reply);
        action = RIGACTION::ANSWERED;
    }
    if (action == RIGACTION::LATER) {
        p.LINE = line;
        p.HELD = true;
        return;
    }
    write_reply(PLACE, reply);
    if (action == RIGACTION::QUIT) {
        pc::net_drop(PLACE);
        forget(PLACE, 0);
    } else if (action == RIGACTION::CHANGE) {
        take_change(PLACE, request);
    }
}

// A whole line that came while the place's change waits: a change of the
// same kind takes its place at once; any other line waits its turn, so that
// the replies keep the order of the lines.
void line_behind_change(Integer PLACE)
{
    RIGPLACE& p = RIGPLACES[PLACE];
    RIGREQUEST request;
    RIGREPLY reply;
    if (!p.OVERLONG && RIGCOMMAND(p.LINE, request, reply) == RIGACTION::CHANGE && !CATFAILURE &&
        same_kind(request, p.REQUEST)) {
        p.LINE = {};
        take_change(PLACE, request);
    } else {
        p.HELD = true;
    }
}

// Reads the client's bytes into its line and answers each line it ends,
// until nothing more waits, or a line waits behind a change, or the change
// is being carried out.  Whether it took anything.
bool serve(Integer PLACE)
{
    RIGPLACE& p = RIGPLACES[PLACE];
    bool served = false;
    char ch = 0;
    while (p.CONNECTION != 0 && !p.RUNNING) {
        if (p.HELD) {
            if (p.REQUEST.KIND != 0 || (RIGSTARTING && !CATFAILURE)) break;
            p.HELD = false;
        } else {
            if (pc::net_read(PLACE, &ch, 1) != 1) break;
            if (ch != '\n') {
                if (p.LINE.length() < RIGLINELENGTH)
                    p.LINE += static_cast<Char>(ch);
                else
                    p.OVERLONG = true;
                served = true;
                continue;
            }
            if (RIGWEBREQUEST(p.LINE)) {
                pc::net_drop(PLACE);
                forget(PLACE, 0);
                return true;
            }
            if (p.REQUEST.KIND != 0) {
                line_behind_change(PLACE);
                served = true;
                continue;
            }
        }
        answer_line(PLACE);
        served = true;
    }
    return served;
}

// Every place served until none can go on: a change that takes the place
// of another client's lets that client go on too.
void serve_all()
{
    bool served = true;
    while (served) {
        served = false;
        for (Integer place = 1; place <= place_count(); ++place) served = serve(place) || served;
    }
}

// The place's change answered, if its client is still the one that asked;
// then the clients' further lines are read.
void finish(Integer PLACE, std::uint32_t CONNECTION, Integer CODE)
{
    RIGPLACE& p = RIGPLACES[PLACE];
    if (p.CONNECTION != CONNECTION || pc::net_connection(PLACE) != CONNECTION || p.REQUEST.KIND == 0) return;
    RIGREPLY reply;
    reply.ADD(p.OWED.view());
    RIGREPORT(p.REQUEST, CODE, reply);
    write_reply(PLACE, reply);
    p.OWED = {};
    p.REQUEST = {};
    p.RUNNING = false;
    serve_all();
}

Integer oldest_waiting()
{
    Integer oldest = 0;
    for (Integer place = 1; place <= place_count(); ++place) {
        const RIGPLACE& p = RIGPLACES[place];
        if (p.REQUEST.KIND == 0 || p.RUNNING) continue;
        // The orders wrap: the oldest is the one furthest behind the last given.
        if (oldest == 0 || static_cast<Word>(RIGORDER - p.ORDER) > static_cast<Word>(RIGORDER - RIGPLACES[oldest].ORDER)) oldest = place;
    }
    return oldest;
}

// Whether the channel block at BLOCK holds the frequency of FREQSET (its
// bytes least significant pair first, the record's most significant first).
bool block_tuned(Integer BLOCK, const PString<10>& FREQSET)
{
    for (int i = 1; i <= 4; ++i)
        if (RIGPICTURE[BLOCK + 4 - i] != FREQSET[i]) return false;
    return true;
}

bool block_in_mode(Integer BLOCK, Byte MODE)
{
    return (RIGPICTURE[BLOCK + MODEOFFSET] & 7) == (MODE & 7);
}

// Whether the record, read from the radio no longer than RIGFRESHTICKS
// ago, already shows what the change asks for: then it is answered without
// any traffic.  An older record may no longer be what the radio's panel
// has made of it.
bool already_so(const RIGREQUEST& R)
{
    if (RIGPICTURE.length() < 86 || RIGRECORDAGE > RIGFRESHTICKS) return false;
    const Byte flags = RIGPICTURE[FLAGBYTE];
    const bool on_vfo_a = RIGVFO() == VFOA;
    const bool split = flags & SPLITBIT;
    switch (R.KIND) {
    case 'F':
        if (R.VFO != RIGCURRVFO) return block_tuned(RIGCHANNELBLOCK(R.VFO), R.FREQSET);
        return on_vfo_a && block_tuned(OPERATINGBLOCK, R.FREQSET);
    case 'I': return block_tuned(RIGCHANNELBLOCK(RIGTXVFO()), R.FREQSET);
    case 'M': return block_in_mode(R.VFO == RIGCURRVFO ? OPERATINGBLOCK : RIGCHANNELBLOCK(R.VFO), R.MODE);
    case 'X': return block_in_mode(RIGCHANNELBLOCK(RIGTXVFO()), R.MODE);
    case 'H': return block_tuned(MEMORYBLOCK(R.PARAM), R.FREQSET) && block_in_mode(MEMORYBLOCK(R.PARAM), R.MODE);
    case 'V': return RIGVFO() == R.PARAM;
    case 'S': return R.PARAM ? split && on_vfo_a : !split;
    case 'E': return (flags & MEMRECALLBIT) && RIGPICTURE[MEMORYNUMBER] == R.PARAM;
    case 'C':
        return TONEFREQUENCY(RIGPICTURE[OPERATINGBLOCK + TONEOFFSET]) == R.TONE &&
               (63 - RIGPICTURE[OPERATINGBLOCK + TONEOFFSET] >= FIRSTHIGHQTONE) == (R.PARAM == 1);
    default: return false;
    }
}

// COMMAND carried out on VFO, the VFO selected first and the radio's own
// selection (a VFO, or memory operation) given back after it: the way the
// repeater set-up and the VFO database reach VFO B.
void on_vfo(Byte VFO, const STRING5& COMMAND, Integer REPLYLENGTH)
{
    const Byte selected = RIGVFO();
    CATACTIVE();
    CATSEND(SELECTCOMMAND(VFO), SHORTREPLY);
    CATSEND(COMMAND, REPLYLENGTH);
    if (selected != VFO) CATSEND(SELECTCOMMAND(selected), SHORTREPLY);
    CATINACTIVE();
}

// A mode on VFO: that of the current channel as key 5 sets it, another
// VFO's reached as on_vfo reaches it.
void mode_on(Byte VFO, Byte MODE)
{
    if (VFO == RIGCURRVFO || VFO == RIGVFO())
        SETMODE(MODE);
    else
        on_vfo(VFO, MODECOMMAND(MODE), MODEREPLY);
}

// The sequence of the key that does the same, with the busy prompt showing.
void carry_out(const RIGREQUEST& R)
{
    KEYBAR("W");
    switch (R.KIND) {
    case 'F':
        if (R.VFO != RIGCURRVFO) {
            on_vfo(R.VFO, FREQCOMMAND(R.FREQSET), SHORTREPLY);
            break;
        }
        CATACTIVE();
        SENDVFOAFREQ(R.FREQSET);
        CATINACTIVE();
        break;
    case 'I': on_vfo(RIGTXVFO(), FREQCOMMAND(R.FREQSET), SHORTREPLY); break;
    case 'M': mode_on(R.VFO, R.MODE); break;
    case 'X': mode_on(RIGTXVFO(), R.MODE); break;
    case 'V': SELECTVFO(R.PARAM); break;
    case 'E': SELECTMEMORY(R.PARAM); break;
    case 'C': SETTONE(R.TONE, R.PARAM); break;
    case 'S':
        // Split already on but received on VFO B: receiving on VFO A is all it takes.
        if (R.PARAM && (RIGPICTURE[FLAGBYTE] & SPLITBIT))
            SELECTVFO(0);
        else
            SPLITTOGGLE();
        break;
    case 'H':
        // One record of a memory datafile load, between its VFO A and its
        // memory operation.
        CATACTIVE();
        CATSEND(SELECTCOMMAND(VFOA), SHORTREPLY);
        STOREMEMORY(R.PARAM, R.FREQSET, R.MODE);
        CATSEND(SELECTCOMMAND(MEMORYOPERATION), SHORTREPLY);
        CATINACTIVE();
        break;
    default: break;
    }
}

// The channel whose mode a mode change set: its data mode (PKTUSB for the
// radio's USB, ...) kept for the clients to read back, or forgotten.
void note_data_mode(const RIGREQUEST& R)
{
    Integer channel = -1;
    switch (R.KIND) {
    case 'M': channel = RIGCHANNELOF(R.VFO == RIGCURRVFO ? OPERATINGBLOCK : RIGCHANNELBLOCK(R.VFO)); break;
    case 'X': channel = RIGCHANNELOF(RIGCHANNELBLOCK(RIGTXVFO())); break;
    case 'H': channel = static_cast<Integer>(RIGCHANNELMEMORY + R.PARAM); break;
    default: return;
    }
    if (channel >= 0) RIGDATAMODES[channel] = R.DATA ? static_cast<Byte>((R.MODE & 7) + 1) : 0;
}

// While the bridge's own sequence draws over a screen that waits for a key:
// the key bar (rows 23 to 25, which the two-row key forms take) and the
// console's window, cursor and colours given back as they were.
class ScreenKept {
public:
    ScreenKept() : console_(pc::console_state())
    {
        for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i] = word_at(first_offset + 2 * i);
    }
    ~ScreenKept()
    {
        for (std::size_t i = 0; i < cells_.size(); ++i) pc::poke_word(SCREENSEG, static_cast<Word>(first_offset + 2 * i), cells_[i]);
        pc::set_console_state(console_);
    }
    ScreenKept(const ScreenKept&) = delete;
    ScreenKept& operator=(const ScreenKept&) = delete;

private:
    static constexpr std::size_t first_row = 23, rows = 3, first_offset = (first_row - 1) * 160;
    static Word word_at(std::size_t offset)
    {
        return static_cast<Word>(pc::peek_byte(SCREENSEG, static_cast<Word>(offset)) |
                                 pc::peek_byte(SCREENSEG, static_cast<Word>(offset + 1)) << 8);
    }
    pc::ConsoleState console_;
    std::array<Word, rows * 80> cells_{};
};

// What the screen shows of the record, drawn again: its own view, or the
// header panel of the title area.
void show_record()
{
    if (RECORDVIEW)
        RECORDVIEW();
    else
        HEADERLINE();
}

// The oldest waiting change carried out and answered, with the busy prompt
// showing meanwhile; false when none waits.
bool carry_out_oldest()
{
    const Integer place = oldest_waiting();
    if (place == 0) return false;
    const std::uint32_t connection = RIGPLACES[place].CONNECTION;
    const RIGREQUEST request = RIGPLACES[place].REQUEST;
    if (pc::net_connection(place) != connection) {
        forget(place, pc::net_connection(place));
        return true;
    }
    RIGPLACES[place].RUNNING = true;
    // Answered here unless the tick answered it during a failure screen.
    try {
        if (!already_so(request)) {
            const ScreenKept kept;
            carry_out(request);
            show_record();
        }
    } catch (const OPERATIONABANDONED&) {
        if (RIGPLACES[place].RUNNING) finish(place, connection, RIGEIO);
        throw;
    }
    note_data_mode(request);
    if (RIGPLACES[place].RUNNING) finish(place, connection, RIGOK);
    return true;
}

// Whether the record is due to be read again for the clients: one asked
// since it was last read whole, and that is the refresh period ago, and at
// least RIGREFRESHSPACING times as long as the last reading took, so that
// the radio's panel is free most of the time whatever the timing.
bool refresh_due()
{
    const int period_s = pc::net_refresh_s();
    if (period_s <= 0 || !RIGASKED) return false;
    const std::uint64_t age = RIGRECORDAGE;
    return age * 86'400 >= static_cast<std::uint64_t>(period_s) * BIOSTICKSPERDAY && age >= RIGREFRESHSPACING * RIGREFRESHTICKS;
}

// The record read again, CAT on and CAT off, and the title area drawn from it.
void refresh()
{
    const ScreenKept kept;
    const std::uint32_t started = BIOSTICKS();
    CATACTIVE();
    CATINACTIVE();
    RIGREFRESHTICKS = ticks_since(started);
    HEADERLINE();
}

// Whether the radio may be given a change now that the program waits for a
// key: never in the middle of a CAT bracket (the operator's own sequence, or
// the change being carried out), nor while a failure screen waits.
bool may_carry_out()
{
    return RIGBRIDGE && !CATLINKON && !CATFAILURE;
}

}  // namespace

void RIGSTART()
{
    RIGBRIDGE = pc::net_places() > 0;
    if (!RIGBRIDGE) return;
    RIGSTARTING = true;
    for (Integer place = 1; place <= RIGMAXPLACES; ++place) forget(place, 0);
    RIGORDER = 0;
    RIGPICTURE = UPDATE;
    RIGRECORDAGE = 0;
    RIGASKED = false;
    RIGDATAMODES = {};
    RIGREFRESHTICKS = 0;
    OLDNETVEC = pc::get_vector(NETVECTOR);
    OLDRIGTICKVEC = pc::get_vector(TIMERINT);
    pc::add_exit_procedure(RIGSTOP);
    pc::set_vector(NETVECTOR, RIGINTERRUPT);
    pc::set_vector(TIMERINT, RIGTICK);
    KEYWAITPROC = RIGBETWEENKEYS;
    CATTAKENPROC = RIGTOLD;
    pc::port_out(static_cast<Word>(OCW1), static_cast<Byte>(pc::port_in(static_cast<Word>(OCW1)) & ~NETIRQM));
}

void RIGSTARTED()
{
    if (!RIGBRIDGE) return;
    RIGSTARTING = false;
    serve_all();
}

void RIGSTOP()
{
    if (!RIGBRIDGE) return;
    RIGBRIDGE = false;
    RIGSTARTING = false;
    KEYWAITPROC = nullptr;
    CATTAKENPROC = nullptr;
    pc::port_out(static_cast<Word>(OCW1), static_cast<Byte>(pc::port_in(static_cast<Word>(OCW1)) | NETIRQM));
    pc::set_vector(TIMERINT, OLDRIGTICKVEC);
    pc::set_vector(NETVECTOR, OLDNETVEC);
}

// Interrupts stay off while it runs: the tick's work on the places must not
// come in the middle of this.
void RIGINTERRUPT()
{
    for (Integer place = 1; place <= place_count(); ++place) {
        const std::uint32_t connection = pc::net_connection(place);
        if (connection != RIGPLACES[place].CONNECTION) forget(place, connection);
    }
    serve_all();
    pc::port_out(static_cast<Word>(OCW2), end_of_interrupt);
}

void RIGTICK()
{
    if (OLDRIGTICKVEC) OLDRIGTICKVEC();
    if (RIGRECORDAGE < std::numeric_limits<std::uint32_t>::max()) ++RIGRECORDAGE;
    // The start-up's reading failed: the lines that waited for it get the radio's failure.
    if (RIGSTARTING && CATFAILURE) serve_all();
    for (Integer place = 1; place <= place_count(); ++place) {
        const RIGPLACE& p = RIGPLACES[place];
        if (p.REQUEST.KIND == 0) continue;
        // A failure screen: the radio did not answer, the change waiting or
        // being carried out is answered so at once, not when the operator
        // has left the screen.
        if (CATFAILURE)
            finish(place, p.CONNECTION, RIGEIO);
        else if (!p.RUNNING && reached(p.DEADLINE))
            finish(place, p.CONNECTION, RIGETIMEOUT);
    }
}

void RIGMENUWAIT()
{
    if (!RIGBRIDGE) return;
    // The operator's key first: one is tested for before each change; with
    // nothing to do the menu sleeps until a key or an interrupt.
    for (bool key = pc::key_typed(); !key;) {
        const bool changed = may_carry_out() && carry_out_oldest();
        const bool refreshed = !changed && may_carry_out() && refresh_due();
        if (refreshed) refresh();
        key = changed || refreshed ? pc::key_typed() : pc::wait_for_key_or_interrupt();
    }
}

void RIGBETWEENKEYS()
{
    if (may_carry_out()) carry_out_oldest();
}
