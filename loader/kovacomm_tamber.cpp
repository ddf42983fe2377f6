// The loader's CAT transaction: the older, simpler form, one try a command,
// except for the CAT off that leaves the radio, which has three.
//
// Wire protocol of one transaction (radio port, 4800 baud, 8N2):
//   1  to radio    the 5 command bytes          RICD ms after each, then 225 ms
//   2  from radio  the echo: the same 5 bytes   read after that wait
//   3  to radio    the acknowledge 00 00 00 00 0B, only after a correct echo,
//                  at once; RICD ms after each byte, then 15 ms per expected
//                  reply byte
//   4  from radio  n status bytes, record position 86 first
// With prompt timing the waits of steps 1 and 3 end as soon as the echo's
// 5 bytes, or the n status bytes, are in (AWAITRADIO); a wrong echo takes
// the whole wait, as with the prescribed timing.
//
// Nothing is shown while it runs.  A wrong or missing echo prints "Bad echo
// from radio", flushes the ring and returns with ECHOVALID false; the
// caller decides what follows.  The ring is not flushed before a command.
//
// Leaving CAT (the load's last command, and CATEXITPROC on the way out
// after a break or a termination signal): up to three tries, the ring
// flushed before each, as the control program does it.  The radio may be
// out of step when it comes: a block cut off by the signal (an acknowledge
// after two of its five bytes) makes the first CAT off arrive misframed, so
// that the radio echoes another block (CAT on, say) and keeps the rest of
// the CAT off as the start of its next block.  The wrong echo's whole wait
// outlasts the radio's time-out for a partial block, so the next try is
// heard from its first byte.  A short or noisy reply to the command before
// leaves the ring out of step in the same way; the flush puts it right.
// The CAT off on the way out prints nothing.  CATOFFPENDING stays set when
// every try failed: the radio may be under CAT still (loader/tamber150.cpp
// says so on leaving).
#include "modules/kovacomm.h"
#include "pc/pc.h"

namespace {

constexpr int cat_off_tries = 3;
const STRING5 echo_preset = "     ";

}  // namespace

// An echo is heard from the block's first byte on: the ring is not flushed.
void SENDIT(STRING5 BYTES, Integer SUS, Integer EXPECTED, bool ECHOED)
{
    AWAITRADIO(BYTES, SENDBLOCK(BYTES, false), SUS, EXPECTED, ECHOED);
}

namespace {

// One transaction, nothing shown: whether the echo matched.
bool transact(STRING5 PARAM, Integer STATUSUPDATESIZE)
{
    INST = PARAM;
    SETECHO(echo_preset);
    ECHOVALID = false;
    SENDIT(PARAM, ECHOWAIT, ECHOLENGTH, true);
    if (TEST)
        SETECHO(INST);  // test mode: taken as echoed, and nothing is acknowledged
    else if (!TAKEECHO())
        return false;
    ECHOVALID = true;
    if (!TEST) ACKNOWLEDGE(STATUSUPDATESIZE, SENDIT);
    return true;
}

// CAT off with its tries, nothing shown: whether one of them was echoed
// right (and so acknowledged).
bool leave_cat()
{
    for (int tries = 1; tries <= cat_off_tries; ++tries) {
        FLUSHRBUFFER();
        if (transact(CATOFF, FULLREPLY)) return true;
    }
    return false;
}

}  // namespace

void CATSEND(STRING5 PARAM, Integer STATUSUPDATESIZE)
{
    if (PARAM == CATOFF ? leave_cat() : transact(PARAM, STATUSUPDATESIZE)) return;
    pc::write_line();
    pc::write_line("Bad echo from radio");
    FLUSHRBUFFER();
    if (PARAM == CATOFF) CATLINKON = false;  // its tries are spent: not tried again on the way out
}

void CATEXITPROC()
{
    if (!CATLINKON) return;
    if (!leave_cat()) FLUSHRBUFFER();
    CATLINKON = false;
}
