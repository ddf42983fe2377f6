// The bridge's picture of the radio: what the radio was told.
//
// Inside a CAT bracket the commands get short replies, which bring only the
// record's last positions (a 5-byte reply positions 82-86, memory 9's
// tail); the flags, the operating channel and the VFOs keep their values of
// before the bracket until the CAT off's whole reply.  So that a client
// asking meanwhile (the mode screen waits after a new frequency) hears what
// the radio was told, the bridge answers from RIGPICTURE: the record with
// the effect of each command the radio took since its last whole reply
// written into it, as the radio carries the command out:
//   08         set frequency   the operating channel and the channel it is
//                              (VFO A, VFO B or the memory in recall)
//   0A 10-15   mode            their mode bytes
//   02 03      10 Hz up, down  their frequencies, 10 Hz on or back
//   04 05      step up, down   the same by the step in bytes 3-4
//   09         select          the VFO B and memory recall bits; the
//                              operating channel a copy of the one selected
//   0A 00-09   memory channel  the memory number; in memory recall the
//                              operating channel that memory
//   0A 30      split toggle    the split bit
//   0A 50      memory to VFO   the current VFO (VFO B while it operates,
//                              else VFO A) a copy of the selected memory
// Every other command changes nothing the bridge tells.  Then the reply's
// own positions are taken as they came: there the radio has had its word.
#include "modules/kovarig.h"

#include "modules/kovautil.h"

namespace {

constexpr Byte first_mode = SETMODEBASE, last_mode = SETMODEBASE + MODECOUNT - 1;
constexpr Integer block_length = 6;

// The block of the channel the radio works on: VFO A, VFO B or the memory
// in recall; 0 for a memory number that names no channel.
Integer current_channel(const STRING86& P)
{
    const Byte VFO = RIGVFOOF(P);
    if (VFO != MEMORYOPERATION) return RIGCHANNELBLOCK(VFO);
    return RIGMEMORYNUMBER(P[MEMORYNUMBER]) ? MEMORYBLOCK(P[MEMORYNUMBER]) : 0;
}

void copy_block(STRING86& P, Integer FROM, Integer TO)
{
    for (Integer i = 0; i < block_length; ++i) P.set(TO + i, P[FROM + i]);
}

// The four FREQSET bytes (least significant pair first, as sent) into the
// block, where the record keeps them most significant pair first.
void put_frequency(STRING86& P, Integer BLOCK, const PString<10>& FREQSET)
{
    for (Integer i = 1; i <= 4; ++i) P.set(BLOCK + 4 - i, FREQSET[i]);
}

// The operating channel and the channel it is, each through CHANGE.
template <typename Change>
void on_operating_channel(STRING86& P, Change change)
{
    change(OPERATINGBLOCK);
    if (const Integer channel = current_channel(P)) change(channel);
}

void tune_by(STRING86& P, long STEP)
{
    on_operating_channel(P, [&P, STEP](Integer BLOCK) {
        const long frequency = BCDFREQ(P, BLOCK) + STEP;
        if (frequency < 0 || frequency > 99999999) return;
        put_frequency(P, BLOCK, FREQPARM(MAKELSDMSD(MAKEFREQINT(static_cast<Real>(frequency)), 8), 8));
    });
}

void carried_out(STRING86& P, const STRING5& COMMAND)
{
    const Byte instruction = COMMAND[5], param = COMMAND[4];
    switch (instruction) {
    case FREQINSTRUCTION:
        on_operating_channel(P, [&P, &COMMAND](Integer BLOCK) { put_frequency(P, BLOCK, COMMAND.copy(1, 4)); });
        break;
    case UP10HZINSTRUCTION: tune_by(P, 1); break;
    case DN10HZINSTRUCTION: tune_by(P, -1); break;
    case STEPUPINSTRUCTION:
    case STEPDNINSTRUCTION: {
        const long step = BCDTOINT(COMMAND[4]) * 100L + BCDTOINT(COMMAND[3]);
        tune_by(P, instruction == STEPUPINSTRUCTION ? step : -step);
        break;
    }
    case SELECTINSTRUCTION:
        if (param > MEMORYOPERATION) break;
        P.set(FLAGBYTE, static_cast<Char>((P[FLAGBYTE] & ~(VFOBBIT | MEMRECALLBIT)) |
                                          (param == VFOB ? VFOBBIT : param == MEMORYOPERATION ? MEMRECALLBIT : 0)));
        if (const Integer channel = current_channel(P)) copy_block(P, channel, OPERATINGBLOCK);
        break;
    case SETTINGINSTRUCTION:
        if (RIGMEMORYNUMBER(param)) {
            P.set(MEMORYNUMBER, param);
            if (P[FLAGBYTE] & MEMRECALLBIT) copy_block(P, MEMORYBLOCK(param), OPERATINGBLOCK);
        } else if (param >= first_mode && param <= last_mode) {
            on_operating_channel(P, [&P, param](Integer BLOCK) { P.set(BLOCK + MODEOFFSET, param - SETMODEBASE); });
        } else if (param == SPLITTOG[4]) {
            P.set(FLAGBYTE, P[FLAGBYTE] ^ SPLITBIT);
        } else if (param == MTOV[4] && RIGMEMORYNUMBER(P[MEMORYNUMBER])) {
            const bool on_vfo_b = RIGVFOOF(P) == VFOB;
            copy_block(P, MEMORYBLOCK(P[MEMORYNUMBER]), on_vfo_b ? VFOBBLOCK : VFOABLOCK);
            if (!(P[FLAGBYTE] & MEMRECALLBIT)) copy_block(P, on_vfo_b ? VFOBBLOCK : VFOABLOCK, OPERATINGBLOCK);
        }
        break;
    default: break;
    }
}

// A data mode a client set is the radio's mode as long as the channel keeps
// it: a mode chosen on the radio, at the keys or by another client ends it.
void forget_changed_data_modes()
{
    if (RIGPICTURE.length() < 86) return;
    for (Integer channel = 0; channel < RIGCHANNELS; ++channel) {
        const Byte mode = RIGPICTURE[RIGCHANNELBLOCK(channel) + MODEOFFSET] & 7;
        if (RIGDATAMODES[channel] != 0 && RIGDATAMODES[channel] != mode + 1) RIGDATAMODES[channel] = 0;
    }
}

}  // namespace

void RIGTOLD(Integer REPLYLENGTH)
{
    if (REPLYLENGTH >= FULLREPLY || RIGPICTURE.length() < 86) {
        RIGPICTURE = UPDATE;
        if (REPLYLENGTH >= FULLREPLY) {
            RIGRECORDAGE = 0;
            RIGASKED = false;
        }
        forget_changed_data_modes();
        return;
    }
    carried_out(RIGPICTURE, INST);
    for (Integer position = static_cast<Integer>(87 - REPLYLENGTH); position <= 86; ++position)
        RIGPICTURE.set(position, UPDATE[position]);
    forget_changed_data_modes();
}
