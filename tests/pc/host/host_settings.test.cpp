// The host settings from the environment: what each value maps the PC onto,
// and the values that are refused with a word on what to use instead.
#include "pc/host/host_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Environment = std::map<std::string, std::string>;
using Kind = pc::SerialMapping::Kind;

// Reads the PC's settings from made-up environments and checks both what they turn into and how
// they print. The reader takes a lookup function, so no test touches the process's real
// environment. A row starts from the values expected when nothing is set and names only what
// differs. Rows that fill in the error words expect a refusal instead, and the message must hold
// each of those words. The other two tests cover the one-line description of the settings and the
// address forms of the rig control bridge.
struct SettingsCase {
    const char* name;
    Environment environment;
    // Expected when accepted:
    Kind com1 = Kind::tty;
    std::string com1_path = "/dev/ttyS0";
    Kind com2 = Kind::tty;
    std::string com2_path = "/dev/ttyS1";
    pc::SoundMode sound = pc::SoundMode::bell;
    bool monochrome = false;
    std::string trace_path = "";
    bool prompt_cat = false;
    int rig_refresh_s = pc::NetListener::default_refresh_s;
    // Expected when refused: words the error must hold.
    std::vector<std::string> error_words = {};
};

// Members left out of a row keep the defaults above, and those given must follow the order of
// declaration. Words such as "SIM:FT767" match in any case while a device path keeps its own. A
// variable set to nothing is refused, unlike one that is not set. For the refresh period, "off"
// becomes 0 but a written "0" is refused, and 3601 is already past the limit of 3600.
const SettingsCase settings_cases[] = {
    {.name = "nothing set: the first two serial ports, bell, colour", .environment = {}},
    {.name = "the simulated radio", .environment = {{"KOVA_COM1", "sim:ft767"}}, .com1 = Kind::simulated_radio, .com1_path = ""},
    {.name = "the simulated TNC, on either port",
     .environment = {{"KOVA_COM1", "sim:tnc"}, {"KOVA_COM2", "sim:tnc"}},
     .com1 = Kind::simulated_tnc,
     .com1_path = "",
     .com2 = Kind::simulated_tnc,
     .com2_path = ""},
    {.name = "the simulated radio on COM2", .environment = {{"KOVA_COM2", "sim:ft767"}}, .com2 = Kind::simulated_radio, .com2_path = ""},
    {.name = "nothing attached", .environment = {{"KOVA_COM2", "none"}}, .com2 = Kind::nothing, .com2_path = ""},
    {.name = "a device path",
     .environment = {{"KOVA_COM1", "/dev/serial/by-id/usb-adapter-if00-port0"}, {"KOVA_COM2", "/dev/pts/7"}},
     .com1_path = "/dev/serial/by-id/usb-adapter-if00-port0",
     .com2_path = "/dev/pts/7"},
    {.name = "the trace file", .environment = {{"KOVA_TRACE", "/tmp/kova.trace"}}, .trace_path = "/tmp/kova.trace"},
    {.name = "sound off", .environment = {{"KOVA_SOUND", "off"}}, .sound = pc::SoundMode::off},
    {.name = "sound as the bell", .environment = {{"KOVA_SOUND", "bell"}}, .sound = pc::SoundMode::bell},
    {.name = "monochrome", .environment = {{"KOVA_VIDEO", "mono"}}, .monochrome = true},
    {.name = "colour", .environment = {{"KOVA_VIDEO", "colour"}}},
    {.name = "color", .environment = {{"KOVA_VIDEO", "color"}}},
    {.name = "words in any case",
     .environment = {{"KOVA_COM1", "SIM:FT767"}, {"KOVA_COM2", "None"}, {"KOVA_SOUND", "OFF"}, {"KOVA_VIDEO", "Mono"}, {"KOVA_CAT", "Prompt"}},
     .com1 = Kind::simulated_radio,
     .com1_path = "",
     .com2 = Kind::nothing,
     .com2_path = "",
     .sound = pc::SoundMode::off,
     .monochrome = true,
     .prompt_cat = true},
    {.name = "the bell in capitals", .environment = {{"KOVA_SOUND", "BELL"}, {"KOVA_VIDEO", "COLOUR"}}},
    {.name = "a path keeps its case", .environment = {{"KOVA_COM1", "/dev/serial/by-id/USB-Serial"}}, .com1_path = "/dev/serial/by-id/USB-Serial"},
    {.name = "an empty port is a slip, not the default", .environment = {{"KOVA_COM1", ""}}, .error_words = {"KOVA_COM1", "empty", "/dev/ttyS0", "sim:ft767", "none"}},
    {.name = "an empty COM2 too", .environment = {{"KOVA_COM2", ""}}, .error_words = {"KOVA_COM2", "empty", "/dev/ttyS1"}},
    {.name = "an empty sound", .environment = {{"KOVA_SOUND", ""}}, .error_words = {"KOVA_SOUND", "empty", "off or bell"}},
    {.name = "an empty video", .environment = {{"KOVA_VIDEO", ""}}, .error_words = {"KOVA_VIDEO", "empty", "mono or colour"}},
    {.name = "an empty CAT timing", .environment = {{"KOVA_CAT", ""}}, .error_words = {"KOVA_CAT", "empty", "prescribed or prompt"}},
    {.name = "prescribed CAT timing", .environment = {{"KOVA_CAT", "prescribed"}}},
    {.name = "prompt CAT timing", .environment = {{"KOVA_CAT", "prompt"}}, .prompt_cat = true},
    {.name = "an unknown simulated device", .environment = {{"KOVA_COM1", "sim:bogus"}}, .error_words = {"KOVA_COM1", "sim:bogus", "sim:ft767", "sim:tnc"}},
    {.name = "an unknown simulated device on COM2", .environment = {{"KOVA_COM2", "sim:"}}, .error_words = {"KOVA_COM2", "sim:ft767"}},
    {.name = "an unknown sound", .environment = {{"KOVA_SOUND", "loud"}}, .error_words = {"KOVA_SOUND", "loud", "off", "bell"}},
    {.name = "an unknown video", .environment = {{"KOVA_VIDEO", "vga"}}, .error_words = {"KOVA_VIDEO", "vga", "mono", "colour"}},
    {.name = "an unknown CAT timing", .environment = {{"KOVA_CAT", "fast"}}, .error_words = {"KOVA_CAT", "fast", "prescribed", "prompt"}},
    {.name = "the bridge reads the radio every 12 s", .environment = {{"KOVA_RIGCTLD_REFRESH", "12"}}, .rig_refresh_s = 12},
    {.name = "the bridge never reads it on its own", .environment = {{"KOVA_RIGCTLD_REFRESH", "Off"}}, .rig_refresh_s = 0},
    {.name = "a refresh period that is no number",
     .environment = {{"KOVA_RIGCTLD_REFRESH", "5s"}},
     .error_words = {"KOVA_RIGCTLD_REFRESH", "5s", "seconds", "off"}},
    {.name = "a refresh period of none", .environment = {{"KOVA_RIGCTLD_REFRESH", "0"}}, .error_words = {"KOVA_RIGCTLD_REFRESH", "off"}},
    {.name = "an empty refresh period", .environment = {{"KOVA_RIGCTLD_REFRESH", ""}}, .error_words = {"KOVA_RIGCTLD_REFRESH"}},
    {.name = "a refresh period over an hour", .environment = {{"KOVA_RIGCTLD_REFRESH", "3601"}}, .error_words = {"3600"}},
};

TEST(HostSettings, TheEnvironmentMapsThePcOntoTheHost)
{
    for (const SettingsCase& c : settings_cases) {
        SCOPED_TRACE(c.name);
        // Answers as getenv does: nullptr for a variable that is not set, an empty string for one
        // set to nothing. The reader depends on that difference, as the second is an error. The
        // pointers lead into the row's own map, which outlives the call.
        const auto lookup = [&c](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        std::string error;
        const auto settings = pc::read_host_settings(error, lookup);

        // The error words double as the mark of a refused row. The `continue` matters, since there
        // are no settings to look into after a refusal.
        if (!c.error_words.empty()) {
            EXPECT_FALSE(settings.has_value());
            // Each word may stand anywhere in the message, so its wording can change as long as it
            // still names the variable and the choices.
            for (const std::string& word : c.error_words) EXPECT_NE(error.find(word), std::string::npos) << error;
            continue;
        }
        // Has to be an ASSERT: the lines below dereference the settings. A failure here ends the
        // whole test, so later rows are not tried.
        ASSERT_TRUE(settings.has_value()) << error;
        EXPECT_EQ(settings->com[0].kind, c.com1);
        EXPECT_EQ(settings->com[0].path, c.com1_path);
        EXPECT_EQ(settings->com[1].kind, c.com2);
        EXPECT_EQ(settings->com[1].path, c.com2_path);
        EXPECT_EQ(settings->sound, c.sound);
        EXPECT_EQ(settings->monochrome, c.monochrome);
        EXPECT_EQ(settings->trace_path, c.trace_path);
        EXPECT_EQ(settings->prompt_cat, c.prompt_cat);
        EXPECT_EQ(settings->rig_refresh_s, c.rig_refresh_s);
    }
}

TEST(HostSettings, TheSettingsInEffectReadAsOneLine)
{
    // Only the two ports are set at first, so the rest of the first line shows what a default-made
    // HostSettings holds: no trace, bell, colour, no bridge, a refresh of 5 and prescribed timing.
    pc::HostSettings settings;
    settings.com[0] = {Kind::tty, "/dev/ttyUSB0"};
    settings.com[1] = {Kind::simulated_tnc, {}};
    EXPECT_EQ(pc::describe_host_settings(settings),
              "KOVA_COM1=/dev/ttyUSB0 KOVA_COM2=sim:tnc KOVA_TRACE=off KOVA_SOUND=bell KOVA_VIDEO=colour KOVA_RIGCTLD=off "
              "KOVA_RIGCTLD_REFRESH=5 KOVA_CAT=prescribed");
    settings.com[0] = {Kind::simulated_radio, {}};
    settings.com[1] = {Kind::nothing, {}};
    settings.trace_path = "/tmp/kova.trace";
    settings.sound = pc::SoundMode::off;
    settings.monochrome = true;
    // Address and port are joined by a plain colon, so "::1" and 4532 read as ::1:4532.
    settings.rigctld = pc::ListenAddress{"::1", 4532};
    settings.prompt_cat = true;
    // Zero is printed as "off", the same word that gives 0 when the variable is read.
    settings.rig_refresh_s = 0;
    EXPECT_EQ(pc::describe_host_settings(settings),
              "KOVA_COM1=sim:ft767 KOVA_COM2=none KOVA_TRACE=/tmp/kova.trace KOVA_SOUND=off KOVA_VIDEO=mono KOVA_RIGCTLD=::1:4532 "
              "KOVA_RIGCTLD_REFRESH=off KOVA_CAT=prompt");
}

TEST(HostSettings, TheRigControlBridgeListensOnTheLoopbackUnlessAnAddressIsGiven)
{
    struct Case {
        const char* value;  // KOVA_RIGCTLD; nullptr: unset
        std::optional<pc::ListenAddress> expected;
        // Needed beside `expected`, because nullopt alone is ambiguous: an unset variable is
        // accepted and means no bridge, while a bad value gives no settings at all.
        bool refused = false;
    };
    const Case cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt, true},
        {"4532", pc::ListenAddress{"127.0.0.1", 4532}},
        {"192.168.1.20:4534", pc::ListenAddress{"192.168.1.20", 4534}},
        {"0.0.0.0:4532", pc::ListenAddress{"0.0.0.0", 4532}},
        {"localhost:4532", pc::ListenAddress{"127.0.0.1", 4532}},
        {"[::1]:4532", pc::ListenAddress{"::1", 4532}},
        {"0", std::nullopt, true},
        {"65536", std::nullopt, true},
        {"port", std::nullopt, true},
        {"4532x", std::nullopt, true},
        {"radio.example:4532", std::nullopt, true},
        {"127.0.0.1:", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Every other variable reads as unset and takes its default, so a refusal can only come
        // from KOVA_RIGCTLD. The names are compared as text through string_view; comparing the
        // bare pointers would not do.
        const auto lookup = [&c](const char* name) -> const char* { return std::string_view(name) == "KOVA_RIGCTLD" ? c.value : nullptr; };
        std::string error;
        const auto settings = pc::read_host_settings(error, lookup);
        if (c.refused) {
            EXPECT_FALSE(settings.has_value());
            EXPECT_NE(error.find("KOVA_RIGCTLD"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(settings.has_value()) << error;
        // Compares the optionals whole, so the unset row also proves that no address was made up.
        EXPECT_EQ(settings->rigctld, c.expected);
    }
}

}  // namespace
