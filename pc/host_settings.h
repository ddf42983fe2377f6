// How the PC stand-in is mapped onto this host, read from the environment
// the way an emulator reads its machine settings.  The system's own
// settings never come from here.
//
//   KOVA_COM1, KOVA_COM2  a tty path, sim:ft767, sim:tnc,  /dev/ttyS0, /dev/ttyS1
//                         none
//   KOVA_TRACE            a file: every serial byte         off
//   KOVA_SOUND            off or bell                       bell
//   KOVA_VIDEO            mono (video mode 7) or colour     colour
//   KOVA_CAT              prescribed or prompt: whether a   prescribed
//                         wait for a peer's reply ends as
//                         soon as the reply is in
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "pc/speaker.h"

namespace pc {

struct SerialMapping {
    enum class Kind { tty, simulated_radio, simulated_tnc, nothing };
    Kind kind = Kind::nothing;
    std::string path;  // for a tty
};

struct HostSettings {
    std::array<SerialMapping, 2> com;
    std::string trace_path;
    SoundMode sound = SoundMode::bell;
    bool monochrome = false;
    bool prompt_cat = false;
};

// Reads the settings through `lookup` (getenv by default); an unusable
// value gives an error text naming the setting and what it may hold.
using EnvironmentLookup = std::function<const char*(const char*)>;
std::optional<HostSettings> read_host_settings(std::string& error, const EnvironmentLookup& lookup = {});

}  // namespace pc
