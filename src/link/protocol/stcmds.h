#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Command group 0x15 of tmST: ST6 parts in their serial programming mode
// (Test/Vpp at the programming voltage), over the serial link at StBitRate.
// The chip identifies itself in the connect reply; 0x1504 switches it to
// programming before the first write.
constexpr std::uint8_t StGroup = 0x15;
constexpr std::uint16_t CmdStRead = 0x1501;
constexpr std::uint16_t CmdStWrite = 0x1502;
constexpr std::uint16_t CmdStConnect = 0x1503;
constexpr std::uint16_t CmdStProgramMode = 0x1504;

// Request and reply fields; the blocks are TBlockFrame's (link/protocol/blockframe.h).
constexpr std::size_t StPowerSetup = 8;
constexpr std::size_t StWriteMs = 9;
constexpr std::size_t StCycleTime = 10;
constexpr std::size_t StOrg = 11;
constexpr std::size_t StAddressBits = 12;
constexpr std::size_t StSlave = 13;
constexpr std::size_t StIdentity = 8; // connect reply: the identification bytes
constexpr std::array<std::uint8_t, 5> StIdentityBytes{5, 5, 6, 6, 7};

constexpr float StBitRate = 13548.0f;
constexpr std::uint32_t StWaitTime = 3000;
constexpr std::uint8_t StMaxRead = 56;
constexpr float StBootVoltsLow = 10.0f;
constexpr float StBootVoltsHigh = 12.5f;
