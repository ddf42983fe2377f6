#include "modules/kovaops.h"

#include <cmath>

#include "modules/kovacomm_cat.h"
#include "modules/kovadisp.h"
#include "modules/kovautil.h"

namespace {

// The settings commands (mode, memory channel, split) carry instruction 0A.
constexpr Byte setting_instruction = 0x0A;
constexpr Byte tone_instruction = 0x0C;
constexpr Integer select_reply = 5, mode_reply = 8, memory_channel_reply = 8, frequency_reply = 5;
constexpr Integer tone_reply = 26, split_reply = 26, check_reply = 86, vfo_to_memory_reply = 86;

}  // namespace

void SETMODE(Byte PARAM)
{
    CATACTIVE();
    CATSEND(BUILDCOMMAND(PARAM, setting_instruction), mode_reply);
    CATINACTIVE();
}

void SPLITTOGGLE()
{
    KEYBAR("W");
    CATACTIVE();
    CATSEND(SELECTCOMMAND(VFOA), select_reply);
    CATSEND(SPLITTOG, split_reply);
    CATINACTIVE();
    KEYBAR("F");
}

TONECONVERSION CONVERTTONE(Real TONE)
{
    TONECONVERSION c;
    c.TONEDIGITS = ZEROFILLED(std::lround(TONE * 10.0), 4);
    c.REVERSED = MAKELSDMSD(c.TONEDIGITS, 4);
    c.TONESET = FREQPARM(c.REVERSED, 4);
    return c;
}

void SETTONE(Real TONE, Byte Q)
{
    STRING5 command;
    command += NUL;
    command += Q;
    command += CONVERTTONE(TONE).TONESET;
    command += tone_instruction;

    CATACTIVE();
    CATSEND(command, tone_reply);
    CATINACTIVE();
}

void SELECTVFO(Byte CHOICE)
{
    CATACTIVE();
    CATSEND(SELECTCOMMAND(CHOICE), select_reply);
    CATINACTIVE();
}

void SELECTMEMORY(Byte CHANNEL, void (*INSTEADOFMEMORYOPERATION)())
{
    CATACTIVE();
    CATSEND(BUILDCOMMAND(CHANNEL, setting_instruction), memory_channel_reply);
    if (INSTEADOFMEMORYOPERATION)
        INSTEADOFMEMORYOPERATION();
    else
        CATSEND(SELECTCOMMAND(MEMORYOPERATION), select_reply);
    CATSEND(CHECK, check_reply);
    HEADERLINE();
    CATINACTIVE();
}

void SENDVFOAFREQ(PString<10> FREQSET)
{
    CATSEND(SELECTCOMMAND(VFOA), select_reply);
    CATSEND(FREQCOMMAND(FREQSET), frequency_reply);
}

void STOREMEMORY(Byte CHANNEL, PString<10> FREQSET, Byte MODE)
{
    CATSEND(BUILDCOMMAND(CHANNEL, setting_instruction), memory_channel_reply);
    CATSEND(FREQCOMMAND(FREQSET), frequency_reply);
    CATSEND(BUILDCOMMAND(MODE, setting_instruction), mode_reply);
    CATSEND(VTOM, vfo_to_memory_reply);
}
