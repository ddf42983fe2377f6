/*
 * Works out which known peer a port's line belongs to and words the advice for the operator.
 * port_use() compares the line with those of the radio and the TNC; mismatched_port() sets the
 * answer against the port's mapping and, when they clash, builds a message closing with
 * what_to_attach()'s text. An empty string means there is nothing to report.
 */
#include "pc/serial/serial_peers.h"

#include "pc/serial/serial_sim_line.h"
#include "sim/ft767.h"
#include "sim/tnc.h"

namespace pc {
namespace {

const char* peer_name(PortUse use)
{
    // Whatever is not the radio is called the TNC, so the caller must rule out unknown first.
    return use == PortUse::radio ? "the radio" : "the TNC";
}

}  // namespace

PortUse port_use(const LineSettings& line)
{
    if (line.divisor == 0) return PortUse::unknown;
    const sim::LineSettings seen = as_peer_sees(line);
    // Speed and framing must both match: divisor 24 with lcr 0x07 is 4800 8N2, but lcr 0x03 makes
    // it 8N1, which is not the radio's line.
    if (seen == sim::radio_line) return PortUse::radio;
    if (seen == sim::tnc_line) return PortUse::tnc;
    return PortUse::unknown;
}

std::string what_to_attach(PortUse use)
{
    switch (use) {
    case PortUse::radio:
        return "your radio's serial device (for example /dev/ttyUSB0 or /dev/serial/by-id/...), "
               "or to sim:ft767 for the simulated radio";
    case PortUse::tnc: return "your TNC's serial device, to sim:tnc for the simulated TNC, or to none";
    case PortUse::unknown: break;
    }
    return "the serial device of what is attached there (the radio or the TNC), "
           "to sim:ft767 or sim:tnc for a simulated one, or to none";
}

std::string mismatched_port(const std::string& port_name, const std::string& setting_name,
                            const SerialMapping& mapping, const LineSettings& line)
{
    const PortUse use = port_use(line);
    if (use == PortUse::unknown) return {};
    std::string there = setting_name + "=" + setting_value(mapping);
    switch (mapping.kind) {
    case SerialMapping::Kind::nothing:
        // No TNC is a choice; no radio leaves every command unanswered.
        if (use != PortUse::radio) return {};
        there += ": nothing is attached there";
        break;
    case SerialMapping::Kind::simulated_radio:
        if (use == PortUse::radio) return {};
        there += " puts the simulated radio there, which speaks " + sim::line_text(sim::radio_line);
        break;
    case SerialMapping::Kind::simulated_tnc:
        if (use == PortUse::tnc) return {};
        there += " puts the simulated TNC there, which speaks " + sim::line_text(sim::tnc_line);
        break;
    // What is behind a host device cannot be told from its setting, so no mismatch is claimed.
    case SerialMapping::Kind::tty: return {};
    }
    return port_name + " was set up for " + peer_name(use) + "'s line (" + sim::line_text(as_peer_sees(line)) +
           "), but " + there + ", so nothing could answer. Set " + setting_name + " to " + what_to_attach(use) + ".";
}

}  // namespace pc
