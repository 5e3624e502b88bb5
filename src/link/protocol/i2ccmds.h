#pragma once

#include <cstdint>

// Command group 0x70 of tmEEPROM: the I2C memories. Connect bytes 13 and 14
// are the slave byte and the pin-7 mode; blocks use the serial-memory frame.
constexpr std::uint8_t I2CGroup = 0x70;
constexpr std::uint16_t CmdI2CConnect = 0x7001;
// Read and write with a control byte (word addresses for 16-bit parts).
constexpr std::uint16_t CmdI2CRead = 0x7002;
constexpr std::uint16_t CmdI2CWrite = 0x7003;
// The address goes out as the first byte, no control byte; written byte by byte.
constexpr std::uint16_t CmdI2CReadAddressByte = 0x7004;
constexpr std::uint16_t CmdI2CWriteAddressByte = 0x7005;
// The X24C01 form: byte addresses, never halved, writes in pieces of four.
constexpr std::uint16_t CmdI2CWriteX24 = 0x7006;
constexpr std::uint16_t CmdI2CReadX24 = 0x7007;

// Connect byte 14: what the part's pin 7 is, from the device record's Pin7.
// 0: write protect (driven low), 1: programming-time input (driven high),
// 2: not connected (released). Any other record value reads as 0.
constexpr std::uint8_t I2CPin7WriteProtect = 0;
constexpr std::uint8_t I2CPin7ProgrammingTime = 1;
constexpr std::uint8_t I2CPin7None = 2;
constexpr std::uint8_t I2CPin7Mode(std::uint8_t pin7) {
  return pin7 == I2CPin7ProgrammingTime || pin7 == I2CPin7None ? pin7 : I2CPin7WriteProtect;
}
