// What a port carries, told by the line the program set it up for, and the
// ports whose setting puts nothing or the wrong simulated peer where the
// program's peer should be.
#include "pc/serial/serial_peers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = pc::SerialMapping::Kind;
using pc::PortUse;

// The divisor divides 115200, the 8250's top speed: 115200 / 24 = 4800 baud and 115200 / 96 = 1200
// baud. In the second value, bits 0-1 set mean 8 data bits and bit 2 adds the second stop bit, so
// 07h is 8N2 and 03h is 8N1.
const pc::LineSettings radio_line{24, 0x07}, tnc_line{96, 0x03};

struct UseCase {
    pc::LineSettings line;
    PortUse expected;
};

// The 4800 8N1 row differs from the radio's line by its stop bit alone, so a match on speed
// without framing fails here.
const UseCase use_cases[] = {
    {radio_line, PortUse::radio},
    {tnc_line, PortUse::tnc},
    {{0, 0x07}, PortUse::unknown},   // not set up
    {{24, 0x03}, PortUse::unknown},  // 4800 8N1
    {{12, 0x03}, PortUse::unknown},  // 9600 8N1
};

TEST(SerialPeers, ThePortsUseIsThePeerWhoseLineItIsSetUpFor)
{
    for (const UseCase& c : use_cases) {
        // The divisor is streamed before std::hex and stays decimal; int{} keeps a byte-wide LCR
        // from printing as a character.
        SCOPED_TRACE(testing::Message() << "divisor " << c.line.divisor << ", LCR " << std::hex << int{c.line.lcr});
        EXPECT_EQ(pc::port_use(c.line), c.expected);
    }
}

struct MismatchCase {
    const char* name;
    Kind kind;
    pc::LineSettings line;
    std::vector<std::string> says;  // empty: the setting fits, nothing to say
};

// An empty port is reported on the radio's line but accepted on the TNC's.
const MismatchCase mismatch_cases[] = {
    {"no radio where the radio's line is", Kind::nothing, radio_line, {"COM2", "KOVA_COM2=none", "radio's line (4800 8N2)", "sim:ft767"}},
    {"the simulated TNC where the radio's line is", Kind::simulated_tnc, radio_line,
     {"KOVA_COM2=sim:tnc", "simulated TNC", "1200 8N1", "sim:ft767"}},
    {"the simulated radio where the TNC's line is", Kind::simulated_radio, tnc_line,
     {"KOVA_COM2=sim:ft767", "simulated radio", "4800 8N2", "sim:tnc", "none"}},
    {"no TNC is a choice", Kind::nothing, tnc_line, {}},
    {"the simulated radio on the radio's line", Kind::simulated_radio, radio_line, {}},
    {"the simulated TNC on the TNC's line", Kind::simulated_tnc, tnc_line, {}},
    {"a device: what is on it is not known", Kind::tty, radio_line, {}},
    {"a port set up for something else", Kind::nothing, {12, 0x03}, {}},
};

TEST(SerialPeers, APortWhoseSettingCannotAnswerItsLineIsNamedWithWhatFits)
{
    for (const MismatchCase& c : mismatch_cases) {
        SCOPED_TRACE(c.name);
        const pc::SerialMapping mapping{c.kind, c.kind == Kind::tty ? "/dev/ttyUSB0" : ""};
        const std::string said = pc::mismatched_port("COM2", "KOVA_COM2", mapping, c.line);
        // With no words listed the loop below runs zero times, so silence has to be checked here.
        if (c.says.empty()) {
            EXPECT_EQ(said, "");
        }
        // Each fragment is searched from the start, so their order is free.
        for (const std::string& words : c.says) EXPECT_NE(said.find(words), std::string::npos) << said;
    }
}

}  // namespace
