#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Command group 0x10 of tmMotorola: the background debug interface of the
// MC68HC912, MC9S12 and MC9S12X parts on BKGD (P6). No target program is
// downloaded: the module resets the part into special single-chip mode and
// runs the BDM firmware commands itself, at the bit timing the host sets for
// the part's oscillator.
constexpr std::uint8_t BdmGroup = 0x10;
constexpr std::uint16_t CmdBdmRead = 0x1001;     // target memory, local address
constexpr std::uint16_t CmdBdmWrite = 0x1002;    // target memory directly (registers, RAM)
constexpr std::uint16_t CmdBdmReadReg = 0x1005;  // BDM register (0xFF00..0xFF07)
constexpr std::uint16_t CmdBdmWriteReg = 0x1006; // BDM register, one byte
constexpr std::uint16_t CmdBdmConnect = 0x100A;
constexpr std::uint16_t CmdBdmProgram = 0x100B;    // EEPROM bytes, erased as needed
constexpr std::uint16_t CmdBdmS12Word = 0x100C;    // S12: program one EEPROM word
constexpr std::uint16_t CmdBdmS12Erase = 0x100D;   // S12: erase one 4-byte sector
constexpr std::uint16_t CmdBdmClock = 0x100F;      // BDM bit timing
constexpr std::uint16_t CmdBdmGlobalRead = 0x1010; // S12X: read by global address
constexpr std::uint16_t CmdBdmS12XWord = 0x1011;   // S12X: program one EEPROM word
constexpr std::uint16_t CmdBdmS12XErase = 0x1012;  // S12X: erase one 4-byte sector

// Request fields.
constexpr std::size_t BdmAddress = 3; // address, least significant first (reply: address reached)
constexpr std::size_t BdmCount = 7;   // byte count (reply: the count done)
constexpr std::size_t BdmData = 8;    // data; 0x1006: the register's value
constexpr std::size_t BdmTiming = 8;  // 0x100F: four timing bytes
// 0x100A: constant set-up bytes, the reset and power times, the write time.
constexpr std::size_t BdmConnectSetup = 12; // bytes 12..15
constexpr std::size_t BdmReset0 = 16;       // reset held low, ms
constexpr std::size_t BdmReset1 = 17;       // after the reset, ms
constexpr std::size_t BdmPowerSetup = 18;   // power-up time, 10 ms units
constexpr std::size_t BdmWriteMs = 19;      // EEPROM write time, ms
constexpr std::array<std::uint8_t, 4> BdmConnectConstants = {5, 1, 1, 0x26};

// The largest read block.
constexpr std::uint8_t BdmMaxRead = 56;
// An EEPROM sector of the S12 parts: erased together, programmed in words.
constexpr std::uint32_t BdmSectorSize = 4;

// The BDM bit timing for each oscillator the interface supports (kHz).
struct TBdmTiming {
  int OscillatorKHz;
  std::array<std::uint8_t, 4> Bytes;
};
constexpr std::array<TBdmTiming, 5> BdmTimings = {{{4000, {24, 7, 10, 150}},
                                                   {6000, {17, 5, 7, 112}},
                                                   {8000, {11, 3, 4, 75}},
                                                   {12000, {8, 1, 4, 57}},
                                                   {16000, {5, 1, 1, 38}}}};

// The timing row of an oscillator; nullptr when the interface has none.
constexpr const TBdmTiming* BdmTimingOf(int oscillatorKHz) {
  for (const TBdmTiming& t : BdmTimings)
    if (t.OscillatorKHz == oscillatorKHz) return &t;
  return nullptr;
}

// Target addresses the host uses.
constexpr std::uint32_t BdmModeReg = 0x0B;      // MODE: special modes read below 64
constexpr std::uint32_t BdmInitEE = 0x12;       // INITEE: EEPROM position and enable
constexpr std::uint8_t BdmInitEERemap = 0x81;   // EEPROM at 0x8000, on
constexpr std::uint32_t Hc912EEDiv = 0xEE;      // EEDIVH, EEDIVL
constexpr std::uint32_t Hc912EEMcr = 0xF0;      // EEMCR: bit 6 NOSHB hides the shadow word
constexpr std::uint32_t Hc912EEProt = 0xF1;     // EEPROT: block protection
constexpr std::uint32_t BdmShadowWord = 0x0FC0; // bit 7: NOBDML, BDM lockout disabled
constexpr std::uint8_t Hc912NoShadow = 0x40;
constexpr std::uint8_t BdmNoLockout = 0x80;
constexpr std::uint32_t S12EClkDiv = 0x110; // ECLKDIV: bit 7 EDIVLD, bit 6 PRDIV8, EDIV
constexpr std::uint32_t S12EProt = 0x114;   // EPROT: FFh opens the whole EEPROM
constexpr std::uint8_t S12EDivLoaded = 0x80;
// BDM registers.
constexpr std::uint32_t BdmStatusReg = 0xFF01; // BDMSTS
constexpr std::uint32_t BdmCcrReg = 0xFF06;    // the CCR holding register
