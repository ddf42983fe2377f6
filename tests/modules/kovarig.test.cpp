// The rig-control bridge's protocol: a client's line in, the reply or the
// checked change out, on a picture of the radio the test writes.
#include "modules/kovarig.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "modules/kovautil.h"
#include "tests/support/system_state.h"

namespace {

// The picture of a radio on VFO A 14.25000 MHz USB without a tone, VFO B
// 7.05000 MHz LSB, memory 3 selected and holding 146.94000 MHz FM with
// 88.5 Hz (the operating channel in memory recall), split off.
void write_record(Byte flags = 0x00, Byte tone_code = 0)
{
    STRING86 record;
    record.set_length(86);
    const auto channel = [&record](Integer at, Byte b1, Byte b2, Byte b3, Byte b4, Byte tone, Byte mode) {
        for (const Byte b : {b1, b2, b3, b4, tone, mode}) record.set(at++, b);
    };
    record.set(FLAGBYTE, flags);
    if (flags & MEMRECALLBIT)
        channel(OPERATINGBLOCK, 0x14, 0x69, 0x40, 0x00, 58, 0x04);
    else
        channel(OPERATINGBLOCK, 0x01, 0x42, 0x50, 0x00, tone_code, 0x01);
    record.set(MEMORYNUMBER, 0x03);
    channel(VFOABLOCK, 0x01, 0x42, 0x50, 0x00, tone_code, 0x01);
    channel(VFOBBLOCK, 0x00, 0x70, 0x50, 0x00, 0, 0x00);
    channel(MEMORYBLOCK(3), 0x14, 0x69, 0x40, 0x00, 58, 0x04);
    RIGPICTURE = record;
}

struct Answer {
    RIGACTION action;
    std::string reply;
    RIGREQUEST request;
};

Answer answer(const std::string& line)
{
    Answer a{};
    RIGREPLY reply;
    a.action = RIGCOMMAND(PString<RIGLINELENGTH>(line), a.request, reply);
    a.reply = std::string(reply.TEXT());
    return a;
}

class Protocol : public test::SystemTest {
protected:
    Protocol()
    {
        write_record();
        RIGDATAMODES = {};
    }
};

TEST_F(Protocol, QueriesAnswerFromTheStatusRecord)
{
    struct Case {
        const char* line;
        Byte flags, tone_code;
        const char* reply;
    };
    const Case cases[] = {
        {"f", 0, 0, "14250000\n"},
        {"\\get_freq", 0, 0, "14250000\n"},
        {"f\r", 0, 0, "14250000\n"},
        {"  f  ", 0, 0, "14250000\n"},
        {"m", 0, 0, "USB\n2400\n"},
        {"v", 0, 0, "VFOA\n"},
        {"v", VFOBBIT, 0, "VFOB\n"},
        {"v", VFOBBIT | MEMRECALLBIT, 0, "MEM\n"},  // memory recall comes first
        {"s", 0, 0, "0\nVFOA\n"},
        {"s", SPLITBIT, 0, "1\nVFOB\n"},
        {"s", SPLITBIT | VFOBBIT, 0, "1\nVFOA\n"},
        // The split's transmit VFO: VFO B, or VFO A while split receives on VFO B.
        {"i", 0, 0, "7050000\n"},
        {"i", SPLITBIT, 0, "7050000\n"},
        {"i", SPLITBIT | VFOBBIT, 0, "14250000\n"},
        {"x", 0, 0, "LSB\n2400\n"},
        {"x", SPLITBIT | VFOBBIT, 0, "USB\n2400\n"},
        // A VFO named in front: that VFO's, the selected memory's, the current channel's.
        {"f VFOB", 0, 0, "7050000\n"},
        {"f VFOA", VFOBBIT, 0, "14250000\n"},
        {"f MEM", 0, 0, "146940000\n"},
        {"f currVFO", 0, 0, "14250000\n"},
        {"m VFOB", 0, 0, "LSB\n2400\n"},
        {"\\get_vfo_info VFOB", SPLITBIT, 0, "7050000\nLSB\n2400\n1\n0\n"},
        {"+\\get_vfo_info currVFO", 0, 0, "get_vfo_info: currVFO\nFreq: 14250000\nMode: USB\nWidth: 2400\nSplit: 0\nSatMode: 0\nRPRT 0\n"},
        // A memory channel, read only.
        {"h 3", 0, 0, "3\n146940000\nFM\n12000\n885\n"},
        {"\\get_channel 3 1", 0, 0, "3\n146940000\nFM\n12000\n885\n"},
        {"h 0", 0, 0, "0\n0\nLSB\n2400\n0\n"},
        {"+h 3", 0, 0, "get_channel: 3\nChannel: 3\nFreq: 146940000\nMode: FM\nWidth: 12000\nCTCSS: 885\nRPRT 0\n"},
        {"t", 0, 0, "0\n"},
        {"t", PTTBIT, 0, "1\n"},
        {"e", 0, 0, "3\n"},
        {"c", 0, 0, "0\n"},
        {"c", 0, 56, "1000\n"},  // tone number 7, 100.0 Hz
        {"c", 0, 29, "670\n"},   // tone number 34, 67.0 Hz high Q
        {"\\chk_vfo", 0, 0, "0\n"},
        {"\\get_powerstat", 0, 0, "1\n"},
        {"\\get_lock_mode", 0, 0, "0\n"},
        {"\\set_vfo_opt 0", 0, 0, "RPRT 0\n"},
        {"\\set_vfo_opt 1", 0, 0, "RPRT -11\n"},
        // Extended replies: records on lines of their own, or ended by the prefix.
        {"+f", 0, 0, "get_freq:\nFrequency: 14250000\nRPRT 0\n"},
        {"+\\get_mode", 0, 0, "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
        {";m", 0, 0, "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n"},
        {"|s", SPLITBIT, 0, "get_split_vfo:|Split: 1|TX VFO: VFOB|RPRT 0\n"},
        {",t", 0, 0, "get_ptt:,PTT: 0,RPRT 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write_record(c.flags, c.tone_code);
        const Answer a = answer(c.line);
        EXPECT_EQ(a.action, RIGACTION::ANSWERED);
        EXPECT_EQ(a.reply, c.reply);
        EXPECT_EQ(a.request.KIND, 0);
    }
}

TEST_F(Protocol, ARecordNotYetReceivedAnswersAnError)
{
    RIGPICTURE = {};
    for (const char* line : {"f", "m", "v", "s", "i", "x", "t", "e", "c", "f VFOB", "h 3", "\\get_vfo_info VFOA"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(answer(line).reply, "RPRT -6\n");
    }
    EXPECT_EQ(answer("+f").reply, "get_freq:\nRPRT -6\n");
    EXPECT_EQ(answer("\\chk_vfo").reply, "0\n");  // the connection's own settings need no record
}

TEST_F(Protocol, TheStateDumpListsTheFittedBandsAndEndsWithItsSettings)
{
    const std::string hf = "100000.000000 29999990.000000 0x1c3f -1 -1 0x10000003 0x1\n";
    const std::string six = "50000000.000000 54000000.000000 0x1c3f -1 -1 0x10000003 0x1\n";
    const std::string seventy = "440000000.000000 450000000.000000 0x1c3f -1 -1 0x10000003 0x1\n";
    std::string dump = answer("\\dump_state").reply;
    EXPECT_EQ(dump.rfind("1\n2\n2\n" + hf + six, 0), 0u) << dump;
    EXPECT_NE(dump.find(seventy), std::string::npos);
    EXPECT_EQ(dump.find("148000000.000000 440000000"), std::string::npos);  // module 70A is not fitted
    EXPECT_NE(dump.find("\ntargetable_vfo=0x3\n"), std::string::npos);
    // The rig keys no PTT of its own; a reply may take the time-out given.
    EXPECT_NE(dump.find("\nptt_type=0x0\n"), std::string::npos);
    EXPECT_NE(dump.find("\ntimeout=15000\n"), std::string::npos);
    EXPECT_EQ(dump.substr(dump.size() - 5), "done\n");

    MODULE6 = false;
    dump = answer("\\dump_state").reply;
    EXPECT_EQ(dump.find(six), std::string::npos);
    EXPECT_EQ(answer("+\\dump_state").reply, "dump_state:\n" + dump + "RPRT 0\n");
}

TEST_F(Protocol, ChangesAreCheckedAndHandedOnWithoutAReply)
{
    struct Case {
        const char* line;
        Char kind;
        Byte vfo, param, mode;
        std::string freqset;  // the set-frequency command's four bytes
        Real tone;
    };
    constexpr Byte curr = RIGCURRVFO;
    const Case cases[] = {
        {"F 14250000", 'F', curr, 0, 0, std::string("\x00\x50\x42\x01", 4), 0},
        {"\\set_freq 14250000.000000", 'F', curr, 0, 0, std::string("\x00\x50\x42\x01", 4), 0},
        {"F 145030759", 'F', curr, 0, 0, std::string("\x75\x30\x50\x14", 4), 0},  // the last digit cut
        {"F 7074000.9", 'F', curr, 0, 0, std::string("\x00\x74\x70\x00", 4), 0},
        {"F VFOB 7074000", 'F', VFOB, 0, 0, std::string("\x00\x74\x70\x00", 4), 0},
        {"F currVFO 7074000", 'F', curr, 0, 0, std::string("\x00\x74\x70\x00", 4), 0},
        {"I 7074000", 'I', curr, 0, 0, std::string("\x00\x74\x70\x00", 4), 0},
        {"M USB 2400", 'M', curr, 0, 0x11, "", 0},
        {"M LSB -1", 'M', curr, 0, 0x10, "", 0},
        {"M RTTY", 'M', curr, 0, 0x15, "", 0},
        {"M FM 0", 'M', curr, 0, 0x14, "", 0},
        {"M VFOB CW", 'M', VFOB, 0, 0x12, "", 0},
        {"M VFOA AM 6000", 'M', VFOA, 0, 0x13, "", 0},
        {"M PKTUSB -1", 'M', curr, 0, 0x11, "", 0},  // the radio's USB is its data path
        {"M PKTLSB 2400", 'M', curr, 0, 0x10, "", 0},
        {"X PKTFM 0", 'X', curr, 0, 0x14, "", 0},
        {"X USB 2400", 'X', curr, 0, 0x11, "", 0},
        {"V VFOA", 'V', curr, 0, 0, "", 0},
        {"V VFOB", 'V', curr, 1, 0, "", 0},
        {"V MEM", 'V', curr, 2, 0, "", 0},
        {"S 1 VFOB", 'S', curr, 1, 0, "", 0},
        {"S 0 VFOA", 'S', curr, 0, 0, "", 0},
        {"S 0 currVFO", 'S', curr, 0, 0, "", 0},
        {"E 0", 'E', curr, 0, 0, "", 0},
        {"E 9", 'E', curr, 9, 0, "", 0},
        {"H 3 146940000 FM", 'H', curr, 3, 0x14, std::string("\x00\x40\x69\x14", 4), 0},
        {"\\set_channel 9 7074000 USB 2400", 'H', curr, 9, 0x11, std::string("\x00\x74\x70\x00", 4), 0},
        {"H 2 7074000 PKTUSB", 'H', curr, 2, 0x11, std::string("\x00\x74\x70\x00", 4), 0},
        {"C 885", 'C', curr, 0, 0, "", 88.5},  // in the table twice: the normal Q one
        {"C 1000", 'C', curr, 0, 0, "", 100.0},
        {"C 2503", 'C', curr, 0, 0, "", 250.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Answer a = answer(c.line);
        EXPECT_EQ(a.action, RIGACTION::CHANGE);
        EXPECT_EQ(a.reply, "");
        EXPECT_EQ(a.request.KIND, c.kind);
        EXPECT_EQ(a.request.VFO, c.vfo);
        EXPECT_EQ(a.request.PARAM, c.param);
        EXPECT_EQ(a.request.MODE, c.mode);
        EXPECT_EQ(a.request.DATA, std::string_view(c.line).find(" PKT") != std::string_view::npos);
        if (!c.freqset.empty()) {
            EXPECT_EQ(std::string(a.request.FREQSET.view()), c.freqset);
        }
        EXPECT_EQ(a.request.TONE, c.tone);
    }
}

TEST_F(Protocol, RefusedLinesGetTheirErrorAndHandNothingOn)
{
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {"F 35000000", "RPRT -1\n"},   // between the bands
        {"F 460000000", "RPRT -1\n"},  // above them
        {"F 50", "RPRT -1\n"},         // below 100 kHz
        {"F 14.25e6", "RPRT -1\n"},
        {"F -14250000", "RPRT -1\n"},
        {"F 14250000.5.0", "RPRT -1\n"},
        {"F 99999999999", "RPRT -1\n"},
        {"F", "RPRT -1\n"},
        {"F 14250000 7000000", "RPRT -1\n"},
        {"M CWR 2400", "RPRT -11\n"},  // a mode of the library's that the radio lacks
        {"M RTTYR 0", "RPRT -11\n"},
        {"M usb", "RPRT -1\n"},
        {"M USB wide", "RPRT -1\n"},
        {"V Main", "RPRT -1\n"},
        {"F MEM 14250000", "RPRT -1\n"},  // a memory is written with H
        {"F VFOC 14250000", "RPRT -1\n"},
        {"f VFOC", "RPRT -1\n"},
        {"f VFOB VFOA", "RPRT -1\n"},
        {"M MEM USB", "RPRT -1\n"},
        {"I 35000000", "RPRT -1\n"},
        {"X WFM 0", "RPRT -11\n"},
        {"V currVFO", "RPRT -1\n"},
        {"S 1 VFOA", "RPRT -1\n"},
        {"S 2 VFOB", "RPRT -1\n"},
        {"E 10", "RPRT -1\n"},
        {"E -1", "RPRT -1\n"},
        {"H 3 146940000", "RPRT -1\n"},
        {"H 10 146940000 FM", "RPRT -1\n"},
        {"H 3 35000000 FM", "RPRT -1\n"},
        {"H 3 146940000 CWR", "RPRT -11\n"},
        {"h", "RPRT -1\n"},
        {"h 10", "RPRT -1\n"},
        {"h 3 2", "RPRT -1\n"},
        {"h 3 0", "RPRT -11\n"},  // selecting the channel is E's
        {"\\get_vfo_info", "RPRT -1\n"},
        {"\\get_vfo_info 14250000", "RPRT -1\n"},
        {"C 1234", "RPRT -1\n"},
        {"C 88.5", "RPRT -1\n"},
        {"+F 35000000", "set_freq: 35000000\nRPRT -1\n"},
        {";M XYZ 0", "set_mode: XYZ 0;RPRT -1\n"},
        // Unknown commands, and what this radio cannot do by CAT: key its
        // transmitter.
        {"y", "RPRT -4\n"},
        {"\\get_nothing", "RPRT -4\n"},
        {"ff", "RPRT -4\n"},
        {"T 1", "RPRT -11\n"},
        {"+T 1", "set_ptt: 1\nRPRT -11\n"},
        {"T 0", "RPRT -11\n"},
        // Bytes that are not text, anywhere in the line.
        {"f\x01", "RPRT -1\n"},
        {"F 1425\x80\x30\x30\x30\x30", "RPRT -1\n"},
        {"\x1b[2Jf", "RPRT -1\n"},
        {"f 1 2 3 4", "RPRT -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Answer a = answer(c.line);
        EXPECT_EQ(a.action, RIGACTION::ANSWERED);
        EXPECT_EQ(a.reply, c.reply);
        EXPECT_EQ(a.request.KIND, 0);
    }
    EXPECT_EQ(answer(std::string("f\0", 2)).reply, "RPRT -1\n");
}

TEST_F(Protocol, WithoutTheToneModuleTonesAreNotAvailable)
{
    TONEENC = false;
    EXPECT_EQ(answer("C 885").reply, "RPRT -11\n");
}

TEST_F(Protocol, EmptyLinesAreNothingAndQEndsTheConnectionAsDone)
{
    for (const char* line : {"", " ", "\r", "\t"}) {
        const Answer a = answer(line);
        EXPECT_EQ(a.action, RIGACTION::ANSWERED);
        EXPECT_EQ(a.reply, "");
    }
    for (const char* line : {"q", "Q"}) {
        const Answer a = answer(line);
        EXPECT_EQ(a.action, RIGACTION::QUIT);
        EXPECT_EQ(a.reply, "RPRT 0\n");
    }
    EXPECT_EQ(answer("+q").reply, "quit:\nRPRT 0\n");
}

// A data mode set on a channel reads back as it was set while the channel
// keeps the radio's mode it stands for; other channels, and the channel in
// another mode, read the radio's own.
TEST_F(Protocol, ADataModeReadsBackAsSetWhileTheChannelKeepsIt)
{
    RIGDATAMODES[0] = 1 + 1;                      // VFO A: PKTUSB set on its USB
    RIGDATAMODES[RIGCHANNELMEMORY + 3] = 4 + 1;  // memory 3: PKTFM on FM
    RIGDATAMODES[1] = 1 + 1;                      // VFO B: set on USB, now in LSB
    EXPECT_EQ(answer("m").reply, "PKTUSB\n2400\n");
    EXPECT_EQ(answer("m VFOA").reply, "PKTUSB\n2400\n");
    EXPECT_EQ(answer("x").reply, "LSB\n2400\n");
    EXPECT_EQ(answer("h 3").reply, "3\n146940000\nPKTFM\n12000\n885\n");
    write_record(MEMRECALLBIT);
    EXPECT_EQ(answer("m").reply, "PKTFM\n12000\n");  // the operating channel is memory 3
}

// Inside a CAT bracket the radio's short replies bring only the record's
// tail; the picture the bridge answers from holds what each command told the
// radio, and the reply's own positions as they came.
TEST_F(Protocol, ThePictureHoldsWhatTheRadioWasToldInsideABracket)
{
    struct Case {
        const char* what;
        std::string command;  // in sending order
        Integer reply_length;
        Byte flags;
        std::vector<std::pair<const char*, const char*>> answers;  // query, reply
    };
    const Case cases[] = {
        {"a frequency on VFO A", std::string("\x00\x74\x10\x02\x08", 5), 5, 0,
         {{"f", "21074000\n"}, {"f VFOA", "21074000\n"}, {"f VFOB", "7050000\n"}}},
        {"a frequency on VFO B", std::string("\x00\x74\x10\x02\x08", 5), 5, VFOBBIT,
         {{"f", "21074000\n"}, {"f VFOB", "21074000\n"}, {"f VFOA", "14250000\n"}}},
        {"a frequency in memory recall", std::string("\x00\x74\x10\x02\x08", 5), 5, MEMRECALLBIT,
         {{"f", "21074000\n"}, {"h 3", "3\n21074000\nFM\n12000\n885\n"}, {"f VFOA", "14250000\n"}}},
        {"a mode", std::string("\x00\x00\x00\x12\x0A", 5), 8, 0, {{"m", "CW\n600\n"}, {"m VFOA", "CW\n600\n"}, {"m VFOB", "LSB\n2400\n"}}},
        {"VFO B selected", std::string("\x00\x00\x00\x01\x09", 5), 5, 0, {{"v", "VFOB\n"}, {"f", "7050000\n"}, {"m", "LSB\n2400\n"}}},
        {"memory operation", std::string("\x00\x00\x00\x02\x09", 5), 5, VFOBBIT, {{"v", "MEM\n"}, {"f", "146940000\n"}}},
        {"a memory channel, on VFO A", std::string("\x00\x00\x00\x05\x0A", 5), 8, 0, {{"e", "5\n"}, {"f", "14250000\n"}}},
        {"the last memory channel", std::string("\x00\x00\x00\x09\x0A", 5), 8, 0, {{"e", "9\n"}, {"f", "14250000\n"}}},
        {"10 Hz up", std::string("\x00\x00\x00\x00\x02", 5), 5, 0, {{"f", "14250010\n"}, {"f VFOA", "14250010\n"}}},
        {"10 Hz down", std::string("\x00\x00\x00\x00\x03", 5), 5, 0, {{"f", "14249990\n"}}},
        {"a step of 12.34 kHz up", std::string("\x00\x00\x34\x12\x04", 5), 5, 0, {{"f", "14262340\n"}}},
        {"a step of 12.34 kHz down", std::string("\x00\x00\x34\x12\x05", 5), 5, 0, {{"f", "14237660\n"}}},
        {"split toggled", std::string("\x00\x00\x00\x30\x0A", 5), 26, 0, {{"s", "1\nVFOB\n"}}},
        {"memory to VFO A", std::string("\x00\x00\x00\x50\x0A", 5), 26, 0, {{"f VFOA", "146940000\n"}, {"m", "FM\n12000\n"}}},
        {"a tone: nothing the bridge tells", std::string("\x00\x00\x85\x08\x0C", 5), 26, 0, {{"f", "14250000\n"}, {"c", "0\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_record(c.flags);
        UPDATE = RIGPICTURE;
        INST = STRING5(c.command);
        RIGTOLD(c.reply_length);
        for (const auto& [query, reply] : c.answers) EXPECT_EQ(answer(query).reply, reply) << query;
    }

    // The reply's positions are the radio's word: memory 9, which a 5-byte
    // reply brings, as it came.
    write_record();
    UPDATE = RIGPICTURE;
    for (const auto& [position, value] : {std::pair<Integer, Byte>{81, 0x07}, {82, 0x07}, {83, 0x40}, {84, 0x00}, {86, 0x02}})
        UPDATE.set(position, value);
    INST = STRING5(std::string("\x00\x00\x00\x00\x02", 5));
    RIGTOLD(5);
    // Position 81, memory 9's first frequency byte, is not the reply's: 00 07 40 00.
    EXPECT_EQ(answer("h 9").reply, "9\n740000\nCW\n600\n0\n");
    EXPECT_EQ(answer("f").reply, "14250010\n");
}

// A data mode a client set ends when the channel's mode changes, by
// whatever means.
TEST_F(Protocol, ADataModeEndsWhenTheRadiosModeChanges)
{
    RIGDATAMODES[0] = 1 + 1;  // PKTUSB on VFO A's USB
    UPDATE = RIGPICTURE;
    INST = STRING5(std::string("\x00\x00\x00\x11\x0A", 5));  // USB again
    RIGTOLD(8);
    EXPECT_EQ(answer("m").reply, "PKTUSB\n2400\n");
    INST = STRING5(std::string("\x00\x00\x00\x10\x0A", 5));  // LSB
    RIGTOLD(8);
    EXPECT_EQ(answer("m").reply, "LSB\n2400\n");
    INST = STRING5(std::string("\x00\x00\x00\x11\x0A", 5));  // and back to USB: the client's data mode is gone
    RIGTOLD(8);
    EXPECT_EQ(answer("m").reply, "USB\n2400\n");
}

TEST_F(Protocol, AChangeIsAnsweredInTheFormItWasAskedIn)
{
    struct Case {
        const char* line;
        Integer code;
        const char* reply;
    };
    const Case cases[] = {
        {"F 14250000", RIGOK, "RPRT 0\n"},
        {"F 14250000", RIGETIMEOUT, "RPRT -5\n"},
        {"+F 14250000", RIGOK, "set_freq: 14250000\nRPRT 0\n"},
        {"+\\set_mode USB 2400", RIGEIO, "set_mode: USB 2400\nRPRT -6\n"},
        {"|V VFOB", RIGOK, "set_vfo: VFOB|RPRT 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Answer a = answer(c.line);
        ASSERT_EQ(a.action, RIGACTION::CHANGE);
        RIGREPLY reply;
        RIGREPORT(a.request, c.code, reply);
        EXPECT_EQ(std::string(reply.TEXT()), c.reply);
    }
}

}  // namespace
