#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// Command group 0xF0 of tmNec: the serial programming interface of the
// uPD780828 group. The host first downloads the program image into the
// module's RAM at NecImageRamAddress; 0xF003 starts the chip, sends it the
// image and measures the chip's answer (b, in units of the module's 9 MHz
// capture clock times 1.25), from which the host sets the bit rate.
constexpr std::uint8_t NecGroup = 0xF0;
constexpr std::uint16_t CmdNecRead = 0xF001;
constexpr std::uint16_t CmdNecWrite = 0xF002;
constexpr std::uint16_t CmdNecConnect = 0xF003;
constexpr std::uint16_t CmdNecWriteControl = 0xF005; // the EEPROM write-control register

// Request and reply fields; the blocks are TBlockFrame's (link/protocol/blockframe.h),
// 0xF005 carries the register's address in the same place as a block's.
constexpr std::size_t NecPowerSetup = 8;   // connect: power-up time, 10 ms units
constexpr std::size_t NecReset0 = 9;       // connect: reset held low, ms
constexpr std::size_t NecReset1 = 10;      // connect: time after reset, ms
constexpr std::size_t NecMeasured = 3;     // connect reply: the measured value b (32 bits)
constexpr std::size_t NecControlValue = 8; // 0xF005: the value for the register

constexpr std::uint8_t NecWriteEnable = 1;
constexpr std::uint8_t NecMaxRead = 56;
constexpr float NecBootVoltsLow = 8.0f;
constexpr float NecBootVoltsHigh = 10.5f;

// The program image: 256 bytes at 0xE000 of the module's RAM (size byte 0).
constexpr std::uint16_t NecImageRamAddress = 0xE000;
constexpr std::size_t NecImageSize = 256;
// It starts with "KN", a version, then the checksum (the bytes' sum with the
// checksum counted as 0, negated) that the chip side checks before it runs it.
constexpr std::uint8_t NecImageMagic0 = 'K';
constexpr std::uint8_t NecImageMagic1 = 'N';
constexpr std::size_t NecImageSumAt = 3;

inline std::uint8_t NecImageSum(const std::uint8_t* image, std::size_t size) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < size; ++i)
    if (i != NecImageSumAt) sum = static_cast<std::uint8_t>(sum + image[i]);
  return static_cast<std::uint8_t>(-sum);
}

// The bit rate a measured value b gives: 12000 for b = 600.
inline float NecBitRate(std::uint32_t b) {
  return b == 0 ? 0.0f : static_cast<float>(std::nearbyint(9000000.0 / (b * 1.25)));
}
// The value the module measures for a chip talking at `rate`.
inline std::uint32_t NecMeasuredValue(double rate) {
  return rate > 0 ? static_cast<std::uint32_t>(std::lround(9000000.0 / (rate * 1.25))) : 0;
}
