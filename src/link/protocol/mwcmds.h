#pragma once

#include <cstdint>

// Command group 0x80 of tmEEPROM: the Microwire memories.
constexpr std::uint8_t MwGroup = 0x80;
constexpr std::uint16_t CmdMwConnect = 0x8001;
constexpr std::uint16_t CmdMwRead = 0x8002;
constexpr std::uint16_t CmdMwWrite = 0x8003;
// Erase all (ERAL); the parameter is the erase time allowed in ms.
constexpr std::uint16_t CmdMwEraseAll = 0x8004;
// The second connect of the 93S parts (PE and PRE must follow).
constexpr std::uint16_t CmdMwConnectProtect = 0x8005;
// The 93S protect register: clear, write ([8]), read ([8]).
constexpr std::uint16_t CmdMwClearProtect = 0x8007;
constexpr std::uint16_t CmdMwWriteProtect = 0x8008;
constexpr std::uint16_t CmdMwReadProtect = 0x8009;
// The 77005/77007 parts' own block commands.
constexpr std::uint16_t CmdMw77Read = 0x800A;
constexpr std::uint16_t CmdMw77Write = 0x800B;
// The S-29x90 parts' own block commands.
constexpr std::uint16_t CmdMw29Read = 0x800C;
constexpr std::uint16_t CmdMw29Write = 0x800D;
