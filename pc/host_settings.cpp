#include "pc/host_settings.h"

#include <cstdlib>

namespace pc {
namespace {

bool read_serial(const char* name, const char* value, const char* default_path, SerialMapping& mapping, std::string& error)
{
    const std::string text = value && *value ? value : default_path;
    if (text == "none") {
        mapping = {SerialMapping::Kind::nothing, {}};
    } else if (text == "sim:ft767") {
        mapping = {SerialMapping::Kind::simulated_radio, {}};
    } else if (text == "sim:tnc") {
        mapping = {SerialMapping::Kind::simulated_tnc, {}};
    } else if (text.rfind("sim:", 0) == 0) {
        error = std::string(name) + "=" + text + ": there is no such simulated device; use sim:ft767, sim:tnc, none or a tty path.";
        return false;
    } else {
        mapping = {SerialMapping::Kind::tty, text};
    }
    return true;
}

}  // namespace

std::optional<HostSettings> read_host_settings(std::string& error, const EnvironmentLookup& lookup)
{
    const auto get = [&lookup](const char* name) -> const char* { return lookup ? lookup(name) : std::getenv(name); };
    HostSettings settings;
    if (!read_serial("KOVA_COM1", get("KOVA_COM1"), "/dev/ttyS0", settings.com[0], error)) return std::nullopt;
    if (!read_serial("KOVA_COM2", get("KOVA_COM2"), "/dev/ttyS1", settings.com[1], error)) return std::nullopt;
    if (const char* trace = get("KOVA_TRACE")) settings.trace_path = trace;

    const std::string sound = get("KOVA_SOUND") ? get("KOVA_SOUND") : "";
    if (sound == "off")
        settings.sound = SoundMode::off;
    else if (sound.empty() || sound == "bell")
        settings.sound = SoundMode::bell;
    else {
        error = "KOVA_SOUND=" + sound + ": use off or bell.";
        return std::nullopt;
    }

    const std::string video = get("KOVA_VIDEO") ? get("KOVA_VIDEO") : "";
    if (video == "mono")
        settings.monochrome = true;
    else if (!video.empty() && video != "colour" && video != "color") {
        error = "KOVA_VIDEO=" + video + ": use mono or colour.";
        return std::nullopt;
    }

    const std::string cat = get("KOVA_CAT") ? get("KOVA_CAT") : "";
    if (cat == "prompt")
        settings.prompt_cat = true;
    else if (!cat.empty() && cat != "prescribed") {
        error = "KOVA_CAT=" + cat + ": use prescribed or prompt.";
        return std::nullopt;
    }
    return settings;
}

}  // namespace pc
