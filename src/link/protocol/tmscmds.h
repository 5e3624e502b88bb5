#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0x14 of tmTMS: TMS370Cx5x parts on the 78K0/HC912 adapter,
// over the serial link at TmsBitRate.
constexpr std::uint8_t TmsGroup = 0x14;
constexpr std::uint16_t CmdTmsRead = 0x1401;
constexpr std::uint16_t CmdTmsWrite = 0x1402;
constexpr std::uint16_t CmdTmsConnect = 0x1403;

// Request and reply fields; the blocks are TBlockFrame's (link/protocol/blockframe.h).
constexpr std::size_t TmsPowerSetup = 8;
constexpr std::size_t TmsWriteMs = 9;    // EEPROM write time, ms
constexpr std::size_t TmsCycleTime = 10; // low byte of e2Tc
constexpr std::size_t TmsOrg = 11;
constexpr std::size_t TmsAddressBits = 12;
constexpr std::size_t TmsSlave = 13;

constexpr float TmsBitRate = 13548.0f;
constexpr std::uint32_t TmsWaitTime = 3000;
constexpr std::uint8_t TmsMaxRead = 56;
constexpr float TmsBootVoltsLow = 10.0f;
constexpr float TmsBootVoltsHigh = 12.5f;
