// How the PC stand-in is mapped onto this host, read from the environment
// the way an emulator reads its machine settings.  The system's own
// settings never come from here.
//
//   KOVA_COM1, KOVA_COM2  a tty path, sim:ft767, sim:tnc,  /dev/ttyS0, /dev/ttyS1
//                         none (set but empty: refused)
//   KOVA_TRACE            a file, appended: every serial    off
//                         byte and device event
//   KOVA_SOUND            off or bell                       bell
//   KOVA_VIDEO            mono (video mode 7) or colour     colour
//   KOVA_RIGCTLD          PORT or ADDRESS:PORT: the rig-    off
//                         control bridge listens there
//                         (127.0.0.1 unless an address is
//                         given; an IPv6 one in brackets)
//   KOVA_RIGCTLD_REFRESH  SECONDS (1-3600) or off: how      5
//                         often the bridge reads the radio
//                         again while a client asks and
//                         the main menu waits
//   KOVA_CAT              prescribed or prompt: whether a   prescribed
//                         wait for a peer's reply ends as
//                         soon as the reply is in
//
// The words (none, sim:..., off, bell, mono, colour, prompt, ...) are read in
// any case.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/hardware/speaker.h"
#include "pc/host/net_listener.h"

namespace pc {

struct SerialMapping {
    enum class Kind { tty, simulated_radio, simulated_tnc, nothing };
    Kind kind = Kind::nothing;
    std::string path;  // for a tty
};

// Where the rig-control bridge listens: a numeric address and a port.
struct ListenAddress {
    std::string address;
    int port = 0;
    bool operator==(const ListenAddress&) const = default;
};

inline constexpr int max_rig_refresh_s = 3600;

struct HostSettings {
    std::array<SerialMapping, 2> com;
    std::string trace_path;
    SoundMode sound = SoundMode::bell;
    bool monochrome = false;
    std::optional<ListenAddress> rigctld;  // none: no bridge
    int rig_refresh_s = NetListener::default_refresh_s;  // 0: off
    bool prompt_cat = false;
};

// Reads the settings through `lookup` (getenv by default); an unusable
// value gives an error text naming the setting and what it may hold.
using EnvironmentLookup = std::function<const char*(const char*)>;
std::optional<HostSettings> read_host_settings(std::string& error, const EnvironmentLookup& lookup = {});

// The settings above as the programs' --help lists them.
std::string_view host_settings_help();
// What a port's setting holds, as it would be written: a path, sim:ft767,
// sim:tnc or none.
std::string setting_value(const SerialMapping& mapping);
// The settings in effect as one line, "KOVA_COM1=... KOVA_COM2=... ...",
// for the trace's header.
std::string describe_host_settings(const HostSettings& settings);

}  // namespace pc
