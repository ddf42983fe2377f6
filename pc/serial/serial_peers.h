// What a serial port carries, as far as the stand-in can tell: the stand-in
// never learns the program's port assignment, but it sees the line the
// program sets a port up for, and it knows the lines of the peers it can
// simulate (the radio's CAT line 4800 8N2, the TNC's 1200 8N1).  So a
// message about a port advises what fits the port's use, and a port whose
// setting puts the wrong peer there (or nothing where the radio belongs) is
// named after the run.
#pragma once

#include <string>

#include "pc/host/host_settings.h"
#include "pc/serial/serial_backend.h"

namespace pc {

enum class PortUse { unknown, radio, tnc };

// The peer whose line `line` is; unknown for a port not (yet) set up.
PortUse port_use(const LineSettings& line);

// What to set a port's setting to, to end "Set KOVA_COM1 to ...": the
// radio's device or sim:ft767, the TNC's device, sim:tnc or none, or (for an
// unknown use) either.
std::string what_to_attach(PortUse use);

// For a port the program set up to `line`: why nothing could answer when
// its setting (`setting_name`=`mapping`) puts no radio where the radio's line
// is, or a simulated peer of another line; empty when the setting fits or
// nothing is known.
std::string mismatched_port(const std::string& port_name, const std::string& setting_name,
                            const SerialMapping& mapping, const LineSettings& line);

}  // namespace pc
