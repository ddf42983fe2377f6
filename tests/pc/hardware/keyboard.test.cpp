// The keyboard buffer: function keys read as 0 and their scan code, and the
// buffer holds 15 keys, ringing the bell for a key that does not fit.
#include "pc/hardware/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint8_t> take_all(pc::Keyboard& keyboard)
{
    std::vector<std::uint8_t> codes;
    while (keyboard.key_waiting()) codes.push_back(keyboard.take());
    return codes;
}

TEST(Keyboard, AFunctionKeyReadsAsZeroThenItsScanCode)
{
    pc::Keyboard keyboard;
    keyboard.type({'a', 0x1E});
    keyboard.type({0, 0x3B});  // F1
    keyboard.type({0, 0x48});  // Up
    keyboard.type({13, 0x1C});
    EXPECT_EQ(take_all(keyboard), (std::vector<std::uint8_t>{'a', 0, 0x3B, 0, 0x48, 13}));
}

TEST(Keyboard, TheScanCodeStillWaitsAfterTheZeroIsRead)
{
    pc::Keyboard keyboard;
    keyboard.type({0, 0x44});  // F10
    EXPECT_EQ(keyboard.take(), 0);
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.take(), 0x44);
    EXPECT_FALSE(keyboard.key_waiting());
}

// The BIOS keyboard buffer: 16 words at 0040h:001Eh, one always free.
constexpr int bios_buffer_keys = 15;

TEST(Keyboard, HoldsFifteenKeysAndRingsForTheSixteenth)
{
    int bells = 0;
    pc::Keyboard keyboard([&bells] { ++bells; });
    std::vector<std::uint8_t> typed;
    for (std::uint8_t c = 'A'; c < 'A' + bios_buffer_keys; ++c) {
        keyboard.type({c, 0});
        typed.push_back(c);
    }
    EXPECT_EQ(bells, 0);

    keyboard.type({'!', 0});
    EXPECT_EQ(bells, 1);

    // Taking one makes room for one.
    EXPECT_EQ(keyboard.take(), 'A');
    keyboard.type({'?', 0});
    EXPECT_EQ(bells, 1);
    typed.erase(typed.begin());
    typed.push_back('?');
    EXPECT_EQ(take_all(keyboard), typed);
}

}  // namespace
