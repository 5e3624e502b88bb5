#pragma once

#include <cstdint>

// tmEEPROM_MIS: the older two- and three-wire memories. Each family has its
// own command group; within a group the low byte is the operation.
constexpr std::uint8_t MisOpConnect = 0x01;
constexpr std::uint8_t MisOpRead = 0x02;
constexpr std::uint8_t MisOpWrite = 0x03;
constexpr std::uint8_t MisOpChipErase = 0x04;

constexpr std::uint8_t MisGroupCat64 = 0x17;
constexpr std::uint8_t MisGroupTC89 = 0x90;
constexpr std::uint8_t MisGroupM6M = 0xA0;
constexpr std::uint8_t MisGroupCXK = 0xB0;
constexpr std::uint8_t MisGroupSDE = 0xC0;

constexpr std::uint16_t MisCommand(std::uint8_t group, std::uint8_t op) {
  return static_cast<std::uint16_t>(group << 8 | op);
}
