#pragma once

#include <cstdint>

// Command group 0x60 of tmEEPROM: the SPI memories (25xx, M25P flash, M35080).
constexpr std::uint8_t SpiGroup = 0x60;
constexpr std::uint16_t CmdSpiConnect = 0x6001;
constexpr std::uint16_t CmdSpiRead = 0x6002;
// Writes in 16-byte pages (a lone byte of the M25P too).
constexpr std::uint16_t CmdSpiWrite = 0x6003;
constexpr std::uint16_t CmdSpiReadStatus = 0x6004;  // status in [8]
constexpr std::uint16_t CmdSpiWriteStatus = 0x6005; // status from [8]
// The M35080's counters: increment-write (WRINC) and read, whole words.
constexpr std::uint16_t CmdSpiWriteCounter = 0x6006;
constexpr std::uint16_t CmdSpiReadCounter = 0x6007;
// The M35080's service erase (counters and array) and array erase.
constexpr std::uint16_t CmdSpiServiceErase = 0x6008;
constexpr std::uint16_t CmdSpiArrayErase = 0x600C;
// The M25P's bulk erase: returns at once, the host waits the erase time.
constexpr std::uint16_t CmdSpiBulkErase = 0x600A;
// The M25P's page program, split at 256-byte pages.
constexpr std::uint16_t CmdSpiPageProgram = 0x600B;
// The M25P's sector erase (D8h) of the sector holding the address in [3..6];
// the firmware waits for the erase (WIP) up to the part's longest sector
// erase time before it answers (ours: the protocol module's own addition).
constexpr std::uint16_t CmdSpiSectorErase = 0x600D;
// A page program block the next frame continues (its address follows on in
// the same page): the firmware keeps CS low, so the page's bytes share one
// write cycle. The page's last block goes with CmdSpiPageProgram; any other
// command ends the page first.
constexpr std::uint16_t CmdSpiPageOpen = 0x600E;
constexpr std::uint32_t SpiSectorEraseMaxMs = 3000;
