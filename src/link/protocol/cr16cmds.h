#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0x11 of tmCR16: CR16 parts started in their serial boot mode
// (ENV0 low at reset), over the serial link at Cr16BitRate. 0x1104 sends the
// set-up byte the chip's boot code tunes its rate on and returns its answer.
constexpr std::uint8_t Cr16Group = 0x11;
constexpr std::uint16_t CmdCr16Read = 0x1101;
constexpr std::uint16_t CmdCr16Write = 0x1102;
constexpr std::uint16_t CmdCr16Connect = 0x1103;
constexpr std::uint16_t CmdCr16SetupBaud = 0x1104;

// Request and reply fields; the blocks are TBlockFrame's (link/protocol/blockframe.h).
constexpr std::size_t Cr16PowerSetup = 8;
constexpr std::size_t Cr16Reset0 = 9;
constexpr std::size_t Cr16Reset1 = 10;
constexpr std::size_t Cr16SetupByte = 8;   // 0x1104 request
constexpr std::size_t Cr16SetupAnswer = 8; // 0x1104 reply

constexpr std::uint8_t Cr16SetupValue = 0x55;
constexpr float Cr16BitRate = 28800.0f;
constexpr std::uint32_t Cr16WaitTime = 4000;
constexpr std::uint8_t Cr16MaxRead = 16;
constexpr float Cr16BootVoltsLow = 8.0f;
constexpr float Cr16BootVoltsHigh = 10.5f;
