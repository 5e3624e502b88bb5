#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0x13 of tmPIC: the PIC serial programming mode (MCLR at Vpp,
// clock on P2, data on P6). The module walks the part's address counter: every
// word read or written moves it on by one, 0x1310 moves it on without a
// transfer and 0x1305 puts it at the configuration space.
constexpr std::uint8_t PICGroup = 0x13;
constexpr std::uint16_t CmdPICEnter = 0x1301;
constexpr std::uint16_t CmdPICReadProgram = 0x1303;
constexpr std::uint16_t CmdPICReadEeprom = 0x1304;
constexpr std::uint16_t CmdPICLoadConfig = 0x1305;
constexpr std::uint16_t CmdPICWriteEeprom = 0x1306;
constexpr std::uint16_t CmdPICWriteProgram = 0x1307;
constexpr std::uint16_t CmdPICEraseProgram = 0x1308;   // bulk erase of program memory
constexpr std::uint16_t CmdPICEraseAll = 0x1309;       // the whole part (baseline: from the ID)
constexpr std::uint16_t CmdPICEraseDisableCP = 0x130A; // protection off with both memories
constexpr std::uint16_t CmdPICEraseChip = 0x130B;      // program and data memory
constexpr std::uint16_t CmdPICWriteProgramAlg4 = 0x130C;
constexpr std::uint16_t CmdPICEraseChipRow = 0x130D; // chip erase of the row-programmed parts
constexpr std::uint16_t CmdPICWriteProgramAlg3 = 0x130E;
constexpr std::uint16_t CmdPICWriteEepromAlg3 = 0x130F;
constexpr std::uint16_t CmdPICIncrement = 0x1310;
constexpr std::uint16_t CmdPICEraseEndProg = 0x1311; // chip erase ended by End Programming

// Block frames: [3..6] buffer offset, [7] count, [8..] data (two bytes a word,
// low first). A write's reply carries in [3..6] the offset reached, one past
// the first byte of a word that did not program.
constexpr std::size_t PICFrameOffset = 3;
constexpr std::size_t PICFrameCount = 7;
constexpr std::size_t PICFrameData = 8;
constexpr std::uint8_t PICMaxBlock = 56;
// 0x1310: [7] words to step over.
constexpr std::uint8_t PICMaxIncrement = 128;

// 0x1301 request fields; the pin limits from byte 32 on.
constexpr std::size_t PICEnterPowerSetup = 8; // 10 ms units
constexpr std::size_t PICEnterMask = 9;       // the high-byte mask of a word
constexpr std::size_t PICEnterCycle = 10;
constexpr std::size_t PICEnterWriteMs = 11;
constexpr std::size_t PICEnterFullWriteMs = 12;
constexpr std::size_t PICEnterEraseMs = 13;
constexpr std::size_t PICEnterEndProg = 14; // 1: programming ends with End Programming
// The programming voltage window on P1.
constexpr float PICVppLow = 12.5f;
constexpr float PICVppHigh = 13.3f;
