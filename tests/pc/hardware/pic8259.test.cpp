// The interrupt controller: the mask the BIOS leaves, requests waiting behind
// the mask and behind lines in service, and the end of interrupt.
#include "pc/hardware/pic8259.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

constexpr std::uint16_t command_offset = 0, mask_offset = 1;

TEST(Pic8259, StartsWithTheBiosMaskAndKeepsTheMaskWritten)
{
    pc::Pic8259 pic;
    EXPECT_EQ(pic.read(mask_offset), 0xB8);
    pic.write(mask_offset, 0xA8);  // what opening COM1 does: clear bit 4
    EXPECT_EQ(pic.read(mask_offset), 0xA8);
    EXPECT_EQ(pic.mask(), 0xA8);
}

TEST(Pic8259, TheMachineDecodesItAtPorts20hAnd21h)
{
    pc::Machine machine(pc::MachineSetup{});
    EXPECT_EQ(machine.ports.in(0x21), 0xB8);
    machine.ports.out(0x21, static_cast<std::uint8_t>(machine.ports.in(0x21) & ~0x10));
    EXPECT_EQ(machine.pic.mask(), 0xA8);
}

TEST(Pic8259, AMaskedRequestWaitsUntilTheLineIsLetThrough)
{
    pc::Pic8259 pic;
    pic.raise(4);  // COM1, masked by the BIOS
    EXPECT_FALSE(pic.acknowledge().has_value());
    EXPECT_EQ(pic.read(command_offset), 0x10) << "the request is latched";

    pic.write(mask_offset, 0xA8);
    EXPECT_EQ(pic.acknowledge(), 4);
    EXPECT_EQ(pic.in_service(), 0x10);
    EXPECT_EQ(pic.read(command_offset), 0x00);
}

TEST(Pic8259, ALineInServiceHoldsItselfAndLowerLinesUntilEndOfInterrupt)
{
    pc::Pic8259 pic;
    pic.write(mask_offset, 0x00);
    pic.raise(3);
    pic.raise(4);
    EXPECT_EQ(pic.acknowledge(), 3) << "the lower line number has the higher priority";
    pic.raise(3);
    EXPECT_FALSE(pic.acknowledge().has_value()) << "line 3 is in service: neither 3 again nor 4";

    pic.write(command_offset, pc::Pic8259::end_of_interrupt);
    EXPECT_EQ(pic.in_service(), 0x00);
    EXPECT_EQ(pic.acknowledge(), 3);
    pic.write(command_offset, pc::Pic8259::end_of_interrupt);
    EXPECT_EQ(pic.acknowledge(), 4);
}

TEST(Pic8259, AHigherLineNestsAndEndOfInterruptClearsTheHighestInService)
{
    pc::Pic8259 pic;
    pic.write(mask_offset, 0x00);
    pic.raise(4);
    EXPECT_EQ(pic.acknowledge(), 4);
    pic.raise(0);  // the timer, while the serial handler runs
    EXPECT_EQ(pic.acknowledge(), 0);
    EXPECT_EQ(pic.in_service(), 0x11);

    pic.write(command_offset, pc::Pic8259::end_of_interrupt);
    EXPECT_EQ(pic.in_service(), 0x10) << "the timer's end of interrupt";
    pic.write(command_offset, 0x0B);  // not an end of interrupt
    EXPECT_EQ(pic.in_service(), 0x10);
    pic.write(command_offset, pc::Pic8259::end_of_interrupt);
    EXPECT_EQ(pic.in_service(), 0x00);
    pic.write(command_offset, pc::Pic8259::end_of_interrupt);  // one too many: harmless
    EXPECT_EQ(pic.in_service(), 0x00);
}

}  // namespace
