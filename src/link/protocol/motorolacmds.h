#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0x20 of tmMotorola: the MC68HC05 bootloader and the MC68HC11
// bootstrap. The host downloads a talker (a target program) into the module's
// RAM at TalkerRamAddress, the module starts the chip in its boot mode, sends
// the talker over the chip's serial line and then exchanges read and write
// requests with it.
constexpr std::uint8_t MotorolaGroup = 0x20;
constexpr std::uint16_t CmdMotRead = 0x2001;
constexpr std::uint16_t CmdMotWrite = 0x2002;
constexpr std::uint16_t CmdMotConnect = 0x2003;     // HC05: IRQ at the boot voltage, reset
constexpr std::uint16_t CmdMotStartTalker = 0x2004; // HC05: send the talker, status only
constexpr std::uint16_t CmdMotConnectHC11 = 0x2005; // HC11: MODA/MODB low, reset
constexpr std::uint16_t CmdMotStartTalkerHC11 = 0x2006;
constexpr std::uint16_t CmdMotStartTalkerE = 0x2007; // HC05E branch: the talker answers AAh
constexpr std::uint16_t CmdMotBaudProbe = 0x2008;

// Where the talker waits in the module's RAM (vendor request 0xA0).
constexpr std::uint16_t TalkerRamAddress = 0xE000;

// Request fields; the blocks are TBlockFrame's (link/protocol/blockframe.h).
constexpr std::size_t MotTalkerLength = 2; // start frames: the talker's length (0 means 256)
constexpr std::size_t MotTestConnect = 2;  // 0x2005: 1 for a connection test
constexpr std::size_t MotPowerSetup = 8;   // connect: power-up time, 10 ms units
constexpr std::size_t MotReset0 = 9;       // connect: reset held low, ms
constexpr std::size_t MotReset1 = 10;      // connect: time after reset, ms
constexpr std::size_t MotDivider = 8;      // 0x2006/0x2008: bit-rate divider (16 bits)
constexpr std::size_t MotHalfDivider = 10; // 0x2006/0x2008: divider / 2 (16 bits)
constexpr std::size_t MotProbeAnswer = 8;  // 0x2008 reply: 0 when the chip answered
constexpr std::size_t MotProbeMeasure = 3; // 0x2008 reply: measured bit time c (32 bits)
constexpr std::size_t MotTalkerAnswer = 8; // 0x2007 reply: AAh when the talker runs

constexpr std::uint32_t MotProbeParam = 0x0001B0C9; // 0x2008 bytes 3..6
constexpr std::uint8_t MotTalkerAnswerByte = 0xAA;
// At most this many bytes in one read block; programming goes in blocks of 8.
constexpr std::uint8_t MotMaxRead = 56;
constexpr std::uint8_t MotWriteBlock = 8;

// The boot voltage window on IRQ (P1), volts.
constexpr float MotBootVoltsLow = 8.0f;
constexpr float MotBootVoltsHigh = 10.5f;

// The module measures the chip's answer in units of 17 cycles of its 12 MHz
// clock: c units are one bit time.
constexpr double MotMeasureUnitNs = 17 * 83.33333;

// Our talkers start with a small header the target checks before it runs
// one: "KT", the talker family, the kind (read or write), then the checksum
// of the whole image (sum of all bytes with the checksum byte counted as 0,
// negated) at TalkerSumAt.
constexpr std::uint8_t TalkerMagic0 = 'K';
constexpr std::uint8_t TalkerMagic1 = 'T';
constexpr std::size_t TalkerFamilyAt = 2;
constexpr std::size_t TalkerKindAt = 3;
constexpr std::size_t TalkerSumAt = 4;
constexpr std::size_t TalkerHeaderSize = 5;
constexpr std::uint8_t TalkerKindRead = 'R';
constexpr std::uint8_t TalkerKindWrite = 'W';

// The talker families: one per class of part whose boot ROM and memory map
// the talker is written for.
enum class TTalkerFamily : std::uint8_t {
  HC05B = 1,
  HC05X,
  HC705B,
  HC05E,
  HC05EVer1,
  HC05L,
  HC05H,
  HC05P,
  HC05PVer1,
  HC11K,
  HC11S,
  HC11EA,
  HC11E
};

// The checksum a talker image carries.
inline std::uint8_t TalkerSum(const std::uint8_t* image, std::size_t size) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < size; ++i)
    if (i != TalkerSumAt) sum = static_cast<std::uint8_t>(sum + image[i]);
  return static_cast<std::uint8_t>(-sum);
}
