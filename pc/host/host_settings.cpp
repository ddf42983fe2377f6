/*
 * Turns the KOVA_ environment variables into a HostSettings value, and such a value back into
 * text. read_host_settings looks the variables up in turn and returns nothing at the first
 * unusable one, with the error text filled in, so a caller never gets half-read settings. The
 * helpers ahead of it do the checking; read_serial and read_listen_address answer false for a
 * refusal, while set_but_empty answers true for one. No device, file or socket is opened here.
 */
#include "pc/host/host_settings.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>

namespace pc {
namespace {

// The words a setting takes are read in any case; paths are taken as given.
std::string lower_case(std::string text)
{
    // Only the ASCII letters change, whatever the locale, and the bytes of a UTF-8 character pass
    // through as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// On false, error is filled in and mapping is left as it was.
bool read_serial(const char* name, const char* value, const char* default_path, SerialMapping& mapping, std::string& error)
{
    // Set but empty is a slip (a variable that was meant to hold the path),
    // not a wish for the default device.
    if (value && !*value) {
        error = std::string(name) + " is set but empty: set it to a tty path, sim:ft767, sim:tnc or none, or unset it for " +
                default_path + ".";
        return false;
    }
    // An unset variable runs its default through the same tests. The text is kept beside its
    // lower-case form because a path must keep its capitals: NONE is the word none, but
    // /dev/serial/by-id/usb-FTDI must stay as typed.
    const std::string text = value ? value : default_path;
    const std::string word = lower_case(text);
    if (word == "none") {
        mapping = {SerialMapping::Kind::nothing, {}};
    } else if (word == "sim:ft767") {
        mapping = {SerialMapping::Kind::simulated_radio, {}};
    } else if (word == "sim:tnc") {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the word begins with sim:. It must follow the known names and precede the tty case, or
        // sim:ft100 would be taken for a path.
        mapping = {SerialMapping::Kind::simulated_tnc, {}};
    } else if (word.rfind("sim:", 0) == 0) {
        error = std::string(name) + "=" + text + ": there is no such simulated device; use sim:ft767, sim:tnc, none or a tty path.";
        return false;
    } else {
        mapping = {SerialMapping::Kind::tty, text};
    }
    return true;
}

// PORT, ADDRESS:PORT or [IPV6ADDRESS]:PORT.
bool read_listen_address(const std::string& text, ListenAddress& where, std::string& error)
{
    // Text without a colon is all port, and the bridge then listens on the loopback address only.
    std::string address = "127.0.0.1", port_text = text;
    // The last colon divides, as an IPv6 address has colons of its own: [::1]:4532 gives [::1] and
    // 4532, and the brackets then go. A bare ::1 gives the address ":" and port 1, and is refused
    // below as not numeric.
    if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        address = text.substr(0, colon);
        port_text = text.substr(colon + 1);
        if (address.size() >= 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
        // inet_pton looks up no names, so this one is translated by hand, in lower case only.
        if (address == "localhost") address = "127.0.0.1";
    }
    int port = 0;
    // from_chars stops at the first character that is not a digit and still reports success, so
    // 4532x is caught only by comparing end with the end of the text.
    const auto [end, problem] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // Sixteen bytes hold an address of either family; only whether the parsing succeeds matters
    // here.
    in6_addr numeric{};
    const bool numeric_address = ::inet_pton(AF_INET, address.c_str(), &numeric) == 1 || ::inet_pton(AF_INET6, address.c_str(), &numeric) == 1;
    if (problem != std::errc{} || end != port_text.data() + port_text.size() || port < 1 || port > 65535 || !numeric_address) {
        error = "KOVA_RIGCTLD=" + text + ": use a port (4532) or an address and a port (127.0.0.1:4532, [::1]:4532).";
        return false;
    }
    where = {address, port};
    return true;
}

// A setting that is set but empty is a slip, as for the ports: refused
// with what to use, and what leaving it unset gives.
bool set_but_empty(const char* name, const char* value, const char* uses, const char* unset, std::string& error)
{
    // True only for a variable that exists and holds nothing; an unset one is no error.
    if (!value || *value) return false;
    error = std::string(name) + " is set but empty: " + uses + ", or unset it for " + unset + ".";
    return true;
}

}  // namespace

std::optional<HostSettings> read_host_settings(std::string& error, const EnvironmentLookup& lookup)
{
    // Calling an empty std::function throws, hence the test before the fallback to getenv. Some
    // names are asked for more than once below, so a lookup must give the same answer throughout
    // one call.
    const auto get = [&lookup](const char* name) -> const char* { return lookup ? lookup(name) : std::getenv(name); };
    HostSettings settings;
    if (!read_serial("KOVA_COM1", get("KOVA_COM1"), "/dev/ttyS0", settings.com[0], error)) return std::nullopt;
    if (!read_serial("KOVA_COM2", get("KOVA_COM2"), "/dev/ttyS1", settings.com[1], error)) return std::nullopt;
    // An empty value is let through here, unlike for the other settings: an empty path already
    // means no trace.
    if (const char* trace = get("KOVA_TRACE")) settings.trace_path = trace;

    // This must come before the values are read: afterwards an empty string below can only mean
    // unset. KOVA_RIGCTLD_REFRESH is not in the list because its number check refuses an empty
    // text by itself.
    if (set_but_empty("KOVA_SOUND", get("KOVA_SOUND"), "use off or bell", "bell", error) ||
        set_but_empty("KOVA_VIDEO", get("KOVA_VIDEO"), "use mono or colour", "colour", error) ||
        set_but_empty("KOVA_RIGCTLD", get("KOVA_RIGCTLD"), "use a port (4532) or an address and a port (127.0.0.1:4532)",
                      "no bridge", error) ||
        set_but_empty("KOVA_CAT", get("KOVA_CAT"), "use prescribed or prompt", "prescribed", error))
        return std::nullopt;

    // Unset becomes an empty string, which takes the bell branch below.
    const std::string sound = get("KOVA_SOUND") ? get("KOVA_SOUND") : "";
    if (lower_case(sound) == "off")
        settings.sound = SoundMode::off;
    else if (sound.empty() || lower_case(sound) == "bell")
        settings.sound = SoundMode::bell;
    else {
        error = "KOVA_SOUND=" + sound + ": use off or bell.";
        return std::nullopt;
    }

    // Unset, colour and color all pass without an assignment and leave monochrome at false.
    const std::string video = get("KOVA_VIDEO") ? get("KOVA_VIDEO") : "";
    if (lower_case(video) == "mono")
        settings.monochrome = true;
    else if (!video.empty() && lower_case(video) != "colour" && lower_case(video) != "color") {
        error = "KOVA_VIDEO=" + video + ": use mono or colour.";
        return std::nullopt;
    }

    if (const char* rigctld = get("KOVA_RIGCTLD")) {
        // The address needs an object to be written into. If it is refused, the whole of settings
        // is dropped, so the blank entry never gets out.
        settings.rigctld.emplace();
        if (!read_listen_address(rigctld, *settings.rigctld, error)) return std::nullopt;
    }

    if (const char* refresh = get("KOVA_RIGCTLD_REFRESH")) {
        const std::string text = refresh;
        int seconds = 0;
        // Parsing the word off merely fails, and the word is tested before the result is looked
        // at. 5s stops short of the end and 0 is below the range, so both are refused; off is the
        // one way to store 0.
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (lower_case(text) == "off") {
            settings.rig_refresh_s = 0;
        } else if (problem != std::errc{} || end != text.data() + text.size() || seconds < 1 || seconds > max_rig_refresh_s) {
            error = "KOVA_RIGCTLD_REFRESH=" + text + ": use a number of seconds (1 to " + std::to_string(max_rig_refresh_s) +
                    ") or off.";
            return std::nullopt;
        } else {
            settings.rig_refresh_s = seconds;
        }
    }

    // As with the video setting, unset and the default word both leave the flag false.
    const std::string cat = get("KOVA_CAT") ? get("KOVA_CAT") : "";
    if (lower_case(cat) == "prompt")
        settings.prompt_cat = true;
    else if (!cat.empty() && lower_case(cat) != "prescribed") {
        error = "KOVA_CAT=" + cat + ": use prescribed or prompt.";
        return std::nullopt;
    }
    return settings;
}

// The defaults and words are written out by hand, so a change to a default in HostSettings or in
// read_host_settings must be made here too. The view points at a literal and stays valid for the
// whole run.
std::string_view host_settings_help()
{
    return "Host settings, from the environment:\n"
           "  KOVA_COM1, KOVA_COM2  what is behind port 1 and port 2: a tty path\n"
           "                        (/dev/ttyUSB0, /dev/serial/by-id/...), sim:ft767 (the\n"
           "                        simulated radio), sim:tnc (the simulated TNC) or none;\n"
           "                        default /dev/ttyS0 and /dev/ttyS1\n"
           "  KOVA_TRACE            a file that receives every serial byte; default off\n"
           "  KOVA_SOUND            bell (the terminal bell for the speaker) or off;\n"
           "                        default bell\n"
           "  KOVA_VIDEO            colour, or mono for the monochrome adapter's look;\n"
           "                        default colour\n"
           "  KOVA_RIGCTLD          PORT or ADDRESS:PORT: kova answers rig-control\n"
           "                        clients there (127.0.0.1 unless an address is\n"
           "                        given); default off\n"
           "  KOVA_RIGCTLD_REFRESH  how often, in seconds, the radio is read again for\n"
           "                        those clients while one asks and the main menu\n"
           "                        waits, or off; default 5\n"
           "  KOVA_CAT              prescribed (the CAT protocol's full waits) or prompt\n"
           "                        (a wait for the radio ends as soon as its bytes are\n"
           "                        in); default prescribed\n";
}

// The reverse of read_serial: for a mapping made there, this text reads back as the same mapping.
std::string setting_value(const SerialMapping& mapping)
{
    switch (mapping.kind) {
    case SerialMapping::Kind::tty: return mapping.path;
    case SerialMapping::Kind::simulated_radio: return "sim:ft767";
    case SerialMapping::Kind::simulated_tnc: return "sim:tnc";
    case SerialMapping::Kind::nothing: break;
    }
    return "none";
}

// Defaults are spelled out as well, so the line shows what is in effect and not only what was set.
// It is meant for reading: KOVA_TRACE=off, given as a setting, would name a file called off.
std::string describe_host_settings(const HostSettings& settings)
{
    return "KOVA_COM1=" + setting_value(settings.com[0]) + " KOVA_COM2=" + setting_value(settings.com[1]) +
           " KOVA_TRACE=" + (settings.trace_path.empty() ? "off" : settings.trace_path) +
           " KOVA_SOUND=" + (settings.sound == SoundMode::off ? "off" : "bell") +
           " KOVA_VIDEO=" + (settings.monochrome ? "mono" : "colour") + " KOVA_RIGCTLD=" +
           (settings.rigctld ? settings.rigctld->address + ":" + std::to_string(settings.rigctld->port) : "off") +
           " KOVA_RIGCTLD_REFRESH=" + (settings.rig_refresh_s ? std::to_string(settings.rig_refresh_s) : "off") +
           " KOVA_CAT=" + (settings.prompt_cat ? "prompt" : "prescribed");
}

}  // namespace pc
