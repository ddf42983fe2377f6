// The serial half of KOVACOMM, shared by both programs, with what both
// programs' transactions share: a block sent and its answer waited for, the
// echo judged, the acknowledge and the taking of its reply.
#include "modules/kovacomm.h"

#include "modules/kovautil.h"
#include "pc/pc.h"

namespace {

// UART registers, offsets from the port's base.
constexpr Integer THR = 0, RBR = 0, DLL = 0, DLM = 1, IER = 1, LCR = 3, MCR = 4, LSR = 5;
constexpr Byte end_of_interrupt = 0x20;

Integer next_slot(Integer index)
{
    return index < 1023 ? static_cast<Integer>(index + 1) : Integer{0};
}

// Bytes the radio ring's handler has stored since its saved index stood at mark.
Integer stored_since(Integer mark)
{
    return static_cast<Integer>((RLASTSAVED - mark + 1024) % 1024);
}

Word port(Integer base, Integer offset)
{
    return static_cast<Word>(base + offset);
}

void close_port(Word base, Integer irq_mask)
{
    pc::port_out(port(base, IER), 0);
    pc::port_out(static_cast<Word>(OCW1), static_cast<Byte>(pc::port_in(static_cast<Word>(OCW1)) | irq_mask));
    pc::port_out(port(base, MCR), 0);
}

}  // namespace

namespace {

// One port's variables set to an assignment.
void assign(const PORTASSIGNMENT& PORT, Integer& NUMBER, Word& BASE, Integer& VECTOR, Integer& IRQMASK)
{
    NUMBER = PORT.PORT;
    BASE = PORT.BASE;
    VECTOR = PORT.VECTOR;
    IRQMASK = PORT.IRQMASK;
}

}  // namespace

void ASSIGNRADIOPORT(const PORTASSIGNMENT& PORT)
{
    assign(PORT, RADIOPORT, RCOMBASE, RCOMVEC, RIRQM);
}

void OPENRADIOPORT()
{
    SETUPSERIALPORT(RADIORATE, RADIOPORT, static_cast<Word>(RCOMVEC), static_cast<Integer>(RCOMBASE), RIRQM, 'R');
}

void ASSIGNTERMPORT(const PORTASSIGNMENT& PORT)
{
    assign(PORT, TERMPORT, TCOMBASE, TCOMVEC, TIRQM);
}

void OPENTERMPORT()
{
    SETUPSERIALPORT(TERMRATE, TERMPORT, static_cast<Word>(TCOMVEC), static_cast<Integer>(TCOMBASE), TIRQM, 'T');
}

void SETUPSERIALPORT(Word RATE, Integer COMPORT, Word COMVEC, Integer COMBASE, Integer IRQM, Char FUN)
{
    (void)COMPORT;  // the port number is for the reader only
    (void)COMVEC;   // the vector hooked is RCOMVEC or TCOMVEC, which callers pass here too
    RLASTREAD = TLASTREAD = RLASTSAVED = TLASTSAVED = 0;
    pc::port_out(port(COMBASE, IER), 0);
    if (FUN == 'R')
        OLDRCOMVEC = pc::get_vector(RCOMVEC);
    else
        OLDTCOMVEC = pc::get_vector(TCOMVEC);
    pc::add_exit_procedure(COMMEXITPROC);
    if (FUN == 'R') {
        pc::set_vector(RCOMVEC, RINCOMING);
        RPORTOPEN = true;
    } else {
        pc::set_vector(TCOMVEC, TINCOMING);
        TPORTOPEN = true;
    }
    pc::port_out(port(COMBASE, LCR), static_cast<Byte>(pc::port_in(port(COMBASE, LCR)) | DLAB));
    pc::port_out(port(COMBASE, DLL), static_cast<Byte>(RATE & 0xFF));
    pc::port_out(port(COMBASE, DLM), static_cast<Byte>(RATE >> 8));
    pc::port_out(port(COMBASE, LCR), static_cast<Byte>(FUN == 'R' ? (RDATABITS | RSTOPBITS) : (TDATABITS | TSTOPBITS)));
    pc::port_out(port(COMBASE, LCR), static_cast<Byte>(pc::port_in(port(COMBASE, LCR)) | (FUN == 'R' ? RPARITY : TPARITY)));
    pc::port_out(port(COMBASE, MCR), static_cast<Byte>(DTR | RTS | OUT2));
    pc::port_out(static_cast<Word>(OCW1), static_cast<Byte>(pc::port_in(static_cast<Word>(OCW1)) & ~IRQM));
    CLEARIT = pc::port_in(port(COMBASE, RBR));
    CLEARIT = pc::port_in(port(COMBASE, LSR));
    pc::port_out(port(COMBASE, IER), 1);
}

void COMMEXITPROC()
{
    if (RPORTOPEN) close_port(RCOMBASE, RIRQM);
    if (TPORTOPEN) close_port(TCOMBASE, TIRQM);
    if (RPORTOPEN) pc::set_vector(RCOMVEC, OLDRCOMVEC);
    if (TNC && TPORTOPEN) pc::set_vector(TCOMVEC, OLDTCOMVEC);
    RPORTOPEN = TPORTOPEN = false;
}

void ENABLEINTERRUPTS()
{
    pc::enable_interrupts();
}

void RINCOMING()
{
    ENABLEINTERRUPTS();
    RLASTSAVED = next_slot(RLASTSAVED);
    RBUFFER[static_cast<std::size_t>(RLASTSAVED)] = pc::port_in(port(RCOMBASE, RBR));
    pc::port_out(static_cast<Word>(OCW2), end_of_interrupt);
}

// The terminal ring holds what the TNC said while nobody looked (another
// screen, a CAT transaction).  When 1023 characters wait, one more would
// make the ring read as empty and lose them all: it is dropped instead, and
// the waiting ones stay.
void TINCOMING()
{
    ENABLEINTERRUPTS();
    const Char received = pc::port_in(port(TCOMBASE, RBR));
    if (next_slot(TLASTSAVED) != TLASTREAD) {
        TLASTSAVED = next_slot(TLASTSAVED);
        TBUFFER[static_cast<std::size_t>(TLASTSAVED)] = received;
    }
    pc::port_out(static_cast<Word>(OCW2), end_of_interrupt);
}

bool RCHARREADY()
{
    return RLASTSAVED != RLASTREAD;
}

bool TCHARREADY()
{
    return TLASTSAVED != TLASTREAD;
}

Char RINCHAR()
{
    RLASTREAD = next_slot(RLASTREAD);
    return RBUFFER[static_cast<std::size_t>(RLASTREAD)];
}

Char TINCHAR()
{
    TLASTREAD = next_slot(TLASTREAD);
    return TBUFFER[static_cast<std::size_t>(TLASTREAD)];
}

void FLUSHRBUFFER()
{
    RLASTREAD = 0;
    RLASTSAVED = 0;
    CLEARIT = pc::port_in(port(RCOMBASE, RBR));
    RBUFFER.fill(0);
}

void OUTCHAR(Char CH, Integer COMBASE)
{
    pc::port_out(port(COMBASE, THR), CH);
}

Integer SENDBLOCK(STRING5 BLOCK, bool FRESHECHO)
{
    Integer mark = RLASTSAVED;
    for (int i = 1; i <= BLOCK.length(); ++i) {
        OUTCHAR(BLOCK[i], static_cast<Integer>(RCOMBASE));
        if (FRESHECHO && i == BLOCK.length()) {
            FLUSHRBUFFER();
            mark = RLASTSAVED;
        }
        pc::delay_ms(RICD);
    }
    return mark;
}

void AWAITRADIO(STRING5 BLOCK, Integer MARK, Integer SUS, Integer EXPECTED, bool ECHOED)
{
    const STRING5 echo_of = ECHOED ? BLOCK : STRING5();
    pc::reply_wait_ms(15 * SUS, [MARK, EXPECTED, &echo_of] {
        if (stored_since(MARK) < EXPECTED) return false;
        Integer slot = MARK;
        for (int i = 1; i <= echo_of.length(); ++i) {
            slot = next_slot(slot);
            if (RBUFFER[static_cast<std::size_t>(slot)] != echo_of[i]) return false;
        }
        return true;
    });
}

STRING5 ECHOTEXT()
{
    STRING5 s;
    for (int i = 1; i <= ECHOLENGTH; ++i) s += ECHO[i];
    return s;
}

void SETECHO(STRING5 S)
{
    for (int i = 1; i <= ECHOLENGTH; ++i) ECHO[i] = S[i];
}

bool TAKEECHO()
{
    Integer arrived = 0;
    while (arrived < ECHOLENGTH && RCHARREADY()) ECHO[++arrived] = RINCHAR();
    return arrived == ECHOLENGTH && ECHOTEXT() == INST;
}

namespace {

// The N reply bytes into LIFO, and LIFO reversed into UPDATE (ACKNOWLEDGE).
void take_reply(Integer N)
{
    for (Integer position = 1; position <= N; ++position) LIFO[position] = RINCHAR();
    STRING86 received;
    for (int i = 1; i <= 86; ++i) received += LIFO[i];
    UPDATE = FIFO(received);
}

}  // namespace

void ACKNOWLEDGE(Integer N, void (*SEND)(STRING5 BYTES, Integer SUS, Integer EXPECTED, bool ECHOED))
{
    if (INST == CATON) CATLINKON = CATOFFPENDING = true;
    SEND(ACKSTRING, N, N, false);
    take_reply(N);
    if (INST == CATOFF) CATLINKON = CATOFFPENDING = false;
}
