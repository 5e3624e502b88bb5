#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0x12 of tmAtmel: the AVR and AT89S parts through their serial
// programming interface (SCK, MOSI, MISO, RESET). Block commands use the
// serial-memory frame: [3..6] address, [7] count, [8..] data.
constexpr std::uint8_t AtmelGroup = 0x12;
constexpr std::uint16_t CmdAtmelConnect = 0x1201;
// [7] instruction length (4, or 3 for the AT89S8252 lock write); [8..11] the bytes.
constexpr std::uint16_t CmdAtmelInstruction = 0x1202;
// [8], [9], [10] the first three instruction bytes; the reply's [8] is the
// byte the part shifts out during the fourth.
constexpr std::uint16_t CmdAtmelQuery = 0x1203;
// [8], [9] a two-byte instruction of the AT89S8252 set (a third byte 0 follows).
constexpr std::uint16_t CmdAtmelShort = 0x1204;
// AVR set: EEPROM at byte addresses, flash at word addresses when organised in 16 bits.
constexpr std::uint16_t CmdAtmelReadEeprom = 0x1205;
constexpr std::uint16_t CmdAtmelReadFlash = 0x1206;
constexpr std::uint16_t CmdAtmelWriteEeprom = 0x1207;
// AT89S8252 set, byte addresses.
constexpr std::uint16_t CmdAt89ReadEeprom = 0x1208;
constexpr std::uint16_t CmdAt89WriteEeprom = 0x1209;
// Programming enable: the reply's [8] is what the part shifted out during the
// third byte (AVR: 'S', the echo of 53h), [9] during the fourth (AT89S51: 69h).
constexpr std::uint16_t CmdAtmelEnable = 0x120A;
constexpr std::uint16_t CmdAt89ReadFlash = 0x120B;
constexpr std::uint16_t CmdAtmelWriteFlash = 0x120C;
// [3..6] the page's word address.
constexpr std::uint16_t CmdAtmelWritePage = 0x120D;
constexpr std::uint16_t CmdAt89WriteFlash = 0x120E;
// [3..6] word address, [7] count, [8..] data; the reply's [7] the count taken.
constexpr std::uint16_t CmdAtmelLoadPage = 0x120F;

// Connect frame fields; the pin limits follow from byte 32 on.
constexpr std::size_t AtmelResetPositive = 8; // 1: reset active high (AT89S)
constexpr std::size_t AtmelPowerSetup = 9;    // 10 ms units
constexpr std::size_t AtmelOrg = 10;          // 16: flash addressed in words
constexpr std::size_t AtmelClock = 11;        // SCK period, us
constexpr std::size_t AtmelEepromWrite = 12;  // ms
constexpr std::size_t AtmelFlashWrite = 13;   // ms
constexpr std::size_t AtmelResetTime = 14;    // ms

constexpr std::size_t AtmelInstructionLength = 7;
constexpr std::size_t AtmelInstruction = 8;
constexpr std::size_t AtmelAnswer = 8;
constexpr std::size_t AtmelEnableEcho3 = 8;
constexpr std::size_t AtmelEnableEcho4 = 9;
constexpr std::uint8_t AtmelAvrEcho = 0x53;
constexpr std::uint8_t AtmelAt89Echo = 0x69;
// At most this many data bytes in a block or page-load frame.
constexpr std::uint8_t AtmelMaxBlock = 56;
