#pragma once

#include <cstddef>
#include <cstdint>

// The frame layout every serial-memory command group shares (tmEEPROM and
// tmEEPROM_MIS): the host's families fill these fields and the module's
// firmware reads them.

// Block commands: [3..6] the device address, least significant first,
// [7] the byte count (the reply's [7] the count done), [8..] the data.
constexpr std::size_t FrameAddress = 3;
constexpr std::size_t FrameCount = 7;
constexpr std::size_t FrameData = 8;
// At most this many data bytes travel in one frame.
constexpr std::uint8_t FrameMaxData = 56;

// Connect frames: the part's timings and geometry, then two bytes whose
// meaning the group gives (I2C: slave byte and pin-7 mode); the pin limits
// from PinBlockOffset on.
constexpr std::size_t ConnPowerSetup = 8; // power-up time, 10 ms units
constexpr std::size_t ConnWriteTime = 9;  // write cycle, ms
constexpr std::size_t ConnCycle = 10;     // bus clock period, us
constexpr std::size_t ConnOrg = 11;       // organisation: 8 or 16 bits
constexpr std::size_t ConnAddressLength = 12;
constexpr std::size_t ConnByte13 = 13;
constexpr std::size_t ConnByte14 = 14;

// Register commands carry their byte in [8].
constexpr std::size_t FrameRegister = 8;

// The command group of a command word (its high byte).
constexpr std::uint8_t GroupOf(std::uint16_t command) {
  return static_cast<std::uint8_t>(command >> 8);
}
