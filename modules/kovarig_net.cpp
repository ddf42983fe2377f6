// The rig-control bridge in the program: its clients, its interrupt and its
// timer tick, and the changes the main menu carries out.
//
// A place's state (RIGPLACES) belongs to one connection: when the listener's
// connection number for the place is another, the client before has gone and
// its line and its change are forgotten.  A change, from its line to its
// reply:
//   waiting     RIGINTERRUPT checked it; the client is not read meanwhile
//   running     the main menu carries it out (RIGCARRYOUT)
//   answered    "RPRT n" written; the client's further lines are read
// A waiting change whose deadline passes is answered RPRT -5 by RIGTICK.
// The interrupt and the tick run between the main program's steps and never
// wait; the tick cannot come in the middle of the interrupt (which keeps
// interrupts off), nor the interrupt in the middle of the tick (the timer's
// line, in service, holds the listener's back).  RIGCARRYOUT looks at a
// place only before and after its CAT sequence, and answers only a client
// that is still the one that asked.
#include "modules/kovarig.h"

#include <algorithm>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovaops.h"
#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

constexpr std::uint32_t ticks_per_day = 0x1800B0;  // the BIOS count wraps at midnight
constexpr Byte end_of_interrupt = 0x20;

Integer place_count()
{
    return static_cast<Integer>(std::min<int>(pc::net_places(), RIGMAXPLACES));
}

std::uint32_t bios_ticks()
{
    std::uint32_t ticks = 0;
    for (std::uint16_t i = 4; i-- > 0;) ticks = (ticks << 8) | pc::peek_byte(0x0040, static_cast<std::uint16_t>(0x006C + i));
    return ticks;
}

// Whether the BIOS count has reached DEADLINE, across midnight too (the
// deadline is never more than a few seconds ahead).
bool reached(std::uint32_t DEADLINE)
{
    return (bios_ticks() + ticks_per_day - DEADLINE) % ticks_per_day < ticks_per_day / 2;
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

void answer_line(Integer PLACE)
{
    RIGPLACE& p = RIGPLACES[PLACE];
    RIGREPLY reply;
    RIGACTION action = RIGACTION::ANSWERED;
    if (p.OVERLONG) {
        RIGREPORT({}, RIGEINVAL, reply);
    } else {
        action = RIGCOMMAND(p.LINE, p.REQUEST, reply);
    }
    p.LINE = {};
    p.OVERLONG = false;
    write_reply(PLACE, reply);
    if (action == RIGACTION::QUIT) {
        pc::net_drop(PLACE);
        forget(PLACE, 0);
    } else if (action == RIGACTION::CHANGE) {
        p.DEADLINE = (bios_ticks() + RIGWAITTICKS) % ticks_per_day;
        p.ORDER = ++RIGORDER;
    }
}

// Reads the client's bytes into its line and answers each line it ends,
// until nothing more waits or a change waits for the main menu.
void serve(Integer PLACE)
{
    RIGPLACE& p = RIGPLACES[PLACE];
    char ch = 0;
    while (p.REQUEST.KIND == 0 && p.CONNECTION != 0 && pc::net_read(PLACE, &ch, 1) == 1) {
        if (ch == '\n')
            answer_line(PLACE);
        else if (p.LINE.length() < RIGLINELENGTH)
            p.LINE += static_cast<Char>(ch);
        else
            p.OVERLONG = true;
    }
}

// The change is answered, if its client is still the one that asked; then
// that client's further lines are read.
void finish(Integer PLACE, std::uint32_t CONNECTION, const RIGREQUEST& REQUEST, Integer CODE)
{
    if (RIGPLACES[PLACE].CONNECTION != CONNECTION || pc::net_connection(PLACE) != CONNECTION) return;
    RIGREPLY reply;
    RIGREPORT(REQUEST, CODE, reply);
    write_reply(PLACE, reply);
    RIGPLACES[PLACE].REQUEST = {};
    RIGPLACES[PLACE].RUNNING = false;
    serve(PLACE);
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

// Whether the record already shows what the change asks for: then it is
// answered without any traffic.
bool already_so(const RIGREQUEST& R)
{
    if (UPDATE.length() < 86) return false;
    const Byte flags = UPDATE[FLAGBYTE];
    const bool on_vfo_a = RIGVFO() == VFOA;
    const bool split = flags & SPLITBIT;
    switch (R.KIND) {
    case 'F':
        if (!on_vfo_a) return false;
        for (int i = 1; i <= 4; ++i)
            if (UPDATE[OPERATINGBLOCK + 4 - i] != R.FREQSET[i]) return false;
        return true;
    case 'M': return RIGMODE() == (R.PARAM & 7);
    case 'V': return RIGVFO() == R.PARAM;
    case 'S': return R.PARAM ? split && on_vfo_a : !split;
    case 'E': return (flags & MEMRECALLBIT) && UPDATE[MEMORYNUMBER] == R.PARAM;
    case 'C':
        return TONEFREQUENCY(UPDATE[OPERATINGBLOCK + TONEOFFSET]) == R.TONE &&
               (63 - UPDATE[OPERATINGBLOCK + TONEOFFSET] >= FIRSTHIGHQTONE) == (R.PARAM == 1);
    default: return false;
    }
}

// The sequence of the key that does the same, with the busy prompt showing.
void carry_out(const RIGREQUEST& R)
{
    KEYBAR("W");
    switch (R.KIND) {
    case 'F':
        CATACTIVE();
        SENDVFOAFREQ(R.FREQSET);
        CATINACTIVE();
        break;
    case 'M': SETMODE(R.PARAM); break;
    case 'V': SELECTVFO(R.PARAM); break;
    case 'E': SELECTMEMORY(R.PARAM); break;
    case 'C': SETTONE(R.TONE, R.PARAM); break;
    case 'S':
        // Split already on but received on VFO B: receiving on VFO A is all it takes.
        if (R.PARAM && (UPDATE[FLAGBYTE] & SPLITBIT))
            SELECTVFO(0);
        else
            SPLITTOGGLE();
        break;
    default: break;
    }
}

}  // namespace

void RIGSTART()
{
    RIGBRIDGE = pc::net_places() > 0;
    if (!RIGBRIDGE) return;
    for (Integer place = 1; place <= RIGMAXPLACES; ++place) forget(place, 0);
    RIGORDER = 0;
    OLDNETVEC = pc::get_vector(NETVECTOR);
    OLDRIGTICKVEC = pc::get_vector(TIMERINT);
    pc::add_exit_procedure(RIGSTOP);
    pc::set_vector(NETVECTOR, RIGINTERRUPT);
    pc::set_vector(TIMERINT, RIGTICK);
    pc::port_out(static_cast<Word>(OCW1), static_cast<Byte>(pc::port_in(static_cast<Word>(OCW1)) & ~NETIRQM));
}

void RIGSTOP()
{
    if (!RIGBRIDGE) return;
    RIGBRIDGE = false;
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
        serve(place);
    }
    pc::port_out(static_cast<Word>(OCW2), end_of_interrupt);
}

void RIGTICK()
{
    if (OLDRIGTICKVEC) OLDRIGTICKVEC();
    for (Integer place = 1; place <= place_count(); ++place) {
        const RIGPLACE& p = RIGPLACES[place];
        if (p.REQUEST.KIND != 0 && !p.RUNNING && reached(p.DEADLINE)) {
            const RIGREQUEST request = p.REQUEST;
            finish(place, p.CONNECTION, request, RIGETIMEOUT);
        }
    }
}

bool RIGKEYWAIT()
{
    if (!RIGBRIDGE) return true;
    while (oldest_waiting() == 0)
        if (pc::wait_for_key_or_interrupt()) return true;
    return false;
}

void RIGCARRYOUT()
{
    const Integer place = oldest_waiting();
    if (place == 0) return;
    const std::uint32_t connection = RIGPLACES[place].CONNECTION;
    const RIGREQUEST request = RIGPLACES[place].REQUEST;
    if (pc::net_connection(place) != connection) {
        forget(place, pc::net_connection(place));
        return;
    }
    RIGPLACES[place].RUNNING = true;
    try {
        if (!already_so(request)) carry_out(request);
    } catch (const OPERATIONABANDONED&) {
        finish(place, connection, request, RIGEIO);
        throw;
    }
    finish(place, connection, request, RIGOK);
}
