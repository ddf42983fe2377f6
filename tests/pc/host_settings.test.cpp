// The host settings from the environment: what each value maps the PC onto,
// and the values that are refused with a word on what to use instead.
#include "pc/host_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Environment = std::map<std::string, std::string>;
using Kind = pc::SerialMapping::Kind;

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
    // Expected when refused: words the error must hold.
    std::vector<std::string> error_words = {};
};

const SettingsCase settings_cases[] = {
    {.name = "nothing set: the first two serial ports, bell, colour", .environment = {}},
    {.name = "empty values are the defaults", .environment = {{"KOVA_COM1", ""}, {"KOVA_SOUND", ""}, {"KOVA_VIDEO", ""}, {"KOVA_CAT", ""}}},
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
    {.name = "prescribed CAT timing", .environment = {{"KOVA_CAT", "prescribed"}}},
    {.name = "prompt CAT timing", .environment = {{"KOVA_CAT", "prompt"}}, .prompt_cat = true},
    {.name = "an unknown simulated device", .environment = {{"KOVA_COM1", "sim:bogus"}}, .error_words = {"KOVA_COM1", "sim:bogus", "sim:ft767", "sim:tnc"}},
    {.name = "an unknown simulated device on COM2", .environment = {{"KOVA_COM2", "sim:"}}, .error_words = {"KOVA_COM2", "sim:ft767"}},
    {.name = "an unknown sound", .environment = {{"KOVA_SOUND", "loud"}}, .error_words = {"KOVA_SOUND", "loud", "off", "bell"}},
    {.name = "an unknown video", .environment = {{"KOVA_VIDEO", "vga"}}, .error_words = {"KOVA_VIDEO", "vga", "mono", "colour"}},
    {.name = "an unknown CAT timing", .environment = {{"KOVA_CAT", "fast"}}, .error_words = {"KOVA_CAT", "fast", "prescribed", "prompt"}},
};

TEST(HostSettings, TheEnvironmentMapsThePcOntoTheHost)
{
    for (const SettingsCase& c : settings_cases) {
        SCOPED_TRACE(c.name);
        const auto lookup = [&c](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        std::string error;
        const auto settings = pc::read_host_settings(error, lookup);

        if (!c.error_words.empty()) {
            EXPECT_FALSE(settings.has_value());
            for (const std::string& word : c.error_words) EXPECT_NE(error.find(word), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(settings.has_value()) << error;
        EXPECT_EQ(settings->com[0].kind, c.com1);
        EXPECT_EQ(settings->com[0].path, c.com1_path);
        EXPECT_EQ(settings->com[1].kind, c.com2);
        EXPECT_EQ(settings->com[1].path, c.com2_path);
        EXPECT_EQ(settings->sound, c.sound);
        EXPECT_EQ(settings->monochrome, c.monochrome);
        EXPECT_EQ(settings->trace_path, c.trace_path);
        EXPECT_EQ(settings->prompt_cat, c.prompt_cat);
    }
}

}  // namespace
