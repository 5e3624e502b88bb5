#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0x16 of tmTMS2: TMS370 parts started in their serial boot
// mode (MC at the programming voltage). 0x160x serve the TMS370Cx02 type with
// the watchdog bytes, 0x1604..0x1606 the TMS374C003 without them.
constexpr std::uint8_t Tms2Group = 0x16;
constexpr std::uint16_t CmdTms2Read = 0x1601;
constexpr std::uint16_t CmdTms2Write = 0x1602;
constexpr std::uint16_t CmdTms2Connect = 0x1603;
constexpr std::uint16_t CmdTms4Read = 0x1604;
constexpr std::uint16_t CmdTms4Write = 0x1605;
constexpr std::uint16_t CmdTms4Connect = 0x1606;

// Request and reply fields; the blocks are TBlockFrame's (link/protocol/blockframe.h).
constexpr std::size_t Tms2PowerSetup = 8;
constexpr std::size_t Tms2Reset0 = 9;
constexpr std::size_t Tms2Reset1 = 10;
constexpr std::size_t Tms2WriteMs = 11; // EEPROM write time, ms
// 0x1603: the watchdog reset key register, the prescale register and its value,
// which the boot code writes so the watchdog does not reset the chip.
constexpr std::size_t Tms2WdRst = 12;
constexpr std::size_t Tms2WdPrescaleAdr = 13;
constexpr std::size_t Tms2WdPrescaleData = 14;
constexpr std::uint8_t Tms2DefaultWdRst = 0x48;
constexpr std::uint8_t Tms2DefaultWdPrescaleAdr = 0x49;
constexpr std::uint8_t Tms2DefaultWdPrescaleData = 0x70;

constexpr std::uint8_t Tms2MaxRead = 56;
constexpr float Tms2BootVoltsLow = 10.0f;
constexpr float Tms2BootVoltsHigh = 12.5f;
