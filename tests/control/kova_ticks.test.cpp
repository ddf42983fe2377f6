// The whole control program sees the same with its timer ticks run lazily
// (waiting, while nothing can see them, for the machine's next wake-up) as
// with every tick on time: each scenario runs both ways, and every picture
// the terminal gets with its moment, every screen at a key wait, every byte
// on the serial lines with its moment, and the way the program ended must
// be the same.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/kova.h"
#include "tests/support/headless_pc.h"
#include "tests/support/system_state.h"

namespace {

struct Picture {
    std::int64_t at_us;
    pc::ScreenImage image;
};

// What a run showed and sent.
struct Seen {
    std::vector<Picture> pictures;
    std::vector<pc::ScreenImage> screens_at_key_waits;
    std::vector<test::WireByte> wire;
    std::optional<int> halted;  // the exit status of a halt
    std::int64_t ended_us = 0;
    std::uint64_t sleeps = 0;
};

struct Scenario {
    const char* name;
    bool tnc;
    bool idle;  // idle nearly all the time: the lazy machine sleeps far less often
    // Scripts the keys and the host's events before the program starts.
    std::function<void(test::HeadlessPc&)> script;
};

void press_key(test::HeadlessPc& pc, std::uint8_t scan) { pc.press({0, scan}); }
constexpr std::uint8_t f1 = 0x3B, f10 = 0x44, end_key = 0x4F;

const Scenario scenarios[] = {
    {"idle for minutes at the main menu, then F10", false, true,
     [](test::HeadlessPc& pc) {
         pc.pause_ms(180'000);
         press_key(pc, f10);
     }},
    {"keys in the middle of a second: the datafile menu and back", false, false,
     [](test::HeadlessPc& pc) {
         pc.pause_ms(2'437);
         pc.type("7");
         pc.pause_ms(3'111);
         pc.type("\x1b");
         pc.pause_ms(4'000);
     }},
    {"a CAT transaction pauses the clock", false, false,
     [](test::HeadlessPc& pc) {
         pc.pause_ms(5'321);
         pc.type("+");
         pc.pause_ms(7'000);
         pc.type("-");
         pc.pause_ms(3'000);
     }},
    {"the TNC terminal receives while ticks wait", true, false,
     [](test::HeadlessPc& pc) {
         pc.pause_ms(1'500);
         pc.type("0");
         pc.pause_ms(95'000);  // traffic on the air now and then
         press_key(pc, f1);     // the TNC's help at 1200 baud
         pc.pause_ms(9'000);
         press_key(pc, end_key);
         pc.pause_ms(3'000);
     }},
    {"the window resized", false, false,
     [](test::HeadlessPc& pc) {
         pc.machine().scheduler.at(8'765'432, [&pc] { pc.terminal().resize(100, 30); });
         pc.machine().scheduler.at(10'456'789, [&pc] { pc.terminal().resize(pc::screen_columns, pc::screen_rows); });
         pc.pause_ms(12'000);
     }},
    {"a termination signal", false, false,
     [](test::HeadlessPc& pc) {
         pc.machine().scheduler.at(9'876'543, [] { ::raise(SIGTERM); });
         pc.pause_ms(20'000);
     }},
};

Seen run(const Scenario& scenario, bool every_tick_on_time)
{
    test::reset_system_state();
    test::PcOptions options;
    options.com2 = scenario.tnc ? test::Peer::tnc : test::Peer::nothing;
    options.every_tick_on_time = every_tick_on_time;
    options.termination_signals = true;
    test::HeadlessPc pc(options);
    Seen result;
    pc.terminal().on_present = [&](const pc::ScreenImage& image) { result.pictures.push_back({pc.machine().now_us(), image}); };
    scenario.script(pc);
    try {
        pc.run_until_keys_run_out(KOVA);
    } catch (const pc::Halt& halt) {
        result.halted = halt.exit_code;
    }
    pc.machine().exit_procedures.run_all();
    result.screens_at_key_waits = pc.screens_at_key_waits();
    result.wire = pc.wire();
    result.ended_us = pc.machine().now_us();
    result.sleeps = pc.machine().sleeps();
    return result;
}

bool same(const pc::ScreenImage& a, const pc::ScreenImage& b)
{
    return a.words == b.words && a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

// The first difference of two runs, or nothing.
std::string first_difference(const Seen& on_time, const Seen& lazy)
{
    const auto size = [](const char* what, std::size_t a, std::size_t b) {
        return std::string(what) + ": " + std::to_string(a) + " on time, " + std::to_string(b) + " lazily";
    };
    for (std::size_t i = 0; i < std::min(on_time.pictures.size(), lazy.pictures.size()); ++i) {
        const Picture &a = on_time.pictures[i], &b = lazy.pictures[i];
        if (a.at_us != b.at_us || !same(a.image, b.image))
            return "picture " + std::to_string(i) + ": at " + std::to_string(a.at_us) + " us on time, at " + std::to_string(b.at_us) +
                   " us lazily; clock " + test::HeadlessPc::text_of(a.image, 65, 3, 14) + " / " + test::HeadlessPc::text_of(b.image, 65, 3, 14);
    }
    if (on_time.pictures.size() != lazy.pictures.size()) return size("pictures", on_time.pictures.size(), lazy.pictures.size());
    if (on_time.screens_at_key_waits.size() != lazy.screens_at_key_waits.size())
        return size("key waits", on_time.screens_at_key_waits.size(), lazy.screens_at_key_waits.size());
    for (std::size_t i = 0; i < on_time.screens_at_key_waits.size(); ++i)
        if (!same(on_time.screens_at_key_waits[i], lazy.screens_at_key_waits[i])) return "the screen at key wait " + std::to_string(i);
    for (std::size_t i = 0; i < std::min(on_time.wire.size(), lazy.wire.size()); ++i) {
        const test::WireByte &a = on_time.wire[i], &b = lazy.wire[i];
        if (a.time_us != b.time_us || a.port != b.port || a.outgoing != b.outgoing || a.value != b.value)
            return "wire byte " + std::to_string(i) + ": at " + std::to_string(a.time_us) + " us on time, " + std::to_string(b.time_us) + " us lazily";
    }
    if (on_time.wire.size() != lazy.wire.size()) return size("wire bytes", on_time.wire.size(), lazy.wire.size());
    if (on_time.halted != lazy.halted) return "the end: " + std::to_string(on_time.halted.value_or(-1)) + " / " + std::to_string(lazy.halted.value_or(-1));
    if (on_time.ended_us != lazy.ended_us) return size("end (us)", static_cast<std::size_t>(on_time.ended_us), static_cast<std::size_t>(lazy.ended_us));
    return {};
}

class LazyTicksProgram : public test::SystemTest {};

TEST_F(LazyTicksProgram, SeesAndSendsExactlyWhatItDoesWithEveryTickOnTime)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const Seen on_time = run(scenario, true);
        const Seen lazy = run(scenario, false);
        EXPECT_EQ(first_difference(on_time, lazy), "");
        EXPECT_GT(on_time.pictures.size(), 3u);
        EXPECT_LT(lazy.sleeps * (scenario.idle ? 4 : 1), on_time.sleeps) << lazy.sleeps << " sleeps lazily, " << on_time.sleeps << " on time";
    }
}

}  // namespace
