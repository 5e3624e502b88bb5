#pragma once

#include <cstdint>
#include <vector>

#include "link/protocol/hc908cmds.h"
#include "sim/targetpart.h"

// Faults of a virtual HC908 part.
struct THc908Faults {
  bool NoAnswer = false; // the monitor never starts
  bool NoStick = false;  // one EEPROM or flash byte does not program:
  int NoStickAt = -1;    // this one (-1: the first one written)
};

// An MC68HC(9)08 in monitor mode, from the data sheets' monitor ROM, EEPROM
// and FLASH chapters. The monitor starts at reset with IRQ in the 7.0..8.5 V
// window and talks over PTA0 at a rate its oscillator gives; a rate off by
// more than a UART takes gets nothing. The eight bytes at FFF6h..FFFDh are
// the security code: the host sends eight bytes after reset, and only a
// matching code (or none at all while the code is blank, all 00h or all FFh)
// opens the memory; a locked part reads ADh everywhere and programs nothing.
//
// EEPROM-1 (0800h..09FFh; control FE1Dh, protect/option FE1Ch, divider
// FE1Ah/FE1Bh) and, on the flash parts, EEPROM-2 (0600h..07FFh; control FE19h
// or FF7Dh on the A parts, protect/option FE18h, divider FF7Ah/FF7Bh) erase
// to FFh; a byte program erases and writes through the array's own control
// register only, waits the write time and needs the timer divider on parts
// that have one. Protect/option bits 0..3 protect the arrays' 128-byte
// blocks; bit 4 cleared makes the register itself permanent.
//
// The flash parts hold FLASH-1 (8000h..FDFFh, FF80h..FF81h, FFCCh..FFFFh;
// FLCR FE0Bh, FLBPR FF80h) and FLASH-2 (0450h..04FFh, 0580h..05FFh,
// 0E00h..7FFFh; FLCR FE11h, FLBPR FF81h), rows of 64 bytes and pages of 8.
// An erased bit reads 0 on the AS60/AZ60 and 1 on the AZ60A; programming
// only moves bits away from the erased state. A FLBPR holding anything but
// the erased value protects its array from base + value x 80h to the end,
// and no mass erase runs then. ROM parts keep their ROM.
class THc908Part : public TTargetPart {
public:
  struct TTraits {
    int Alg = 1;
    bool Ee1Divider = false;
    bool Ee2Divider = false;
    double OscillatorKHz = 4915.2;
  };
  explicit THc908Part(const TTraits& traits);

  static constexpr std::uint8_t LockedRead = 0xAD;
  // Times on the virtual clock, microseconds.
  static constexpr std::uint64_t FlashPageUs = 10 + 5 + 8 * 30 + 5 + 1;
  static constexpr std::uint64_t FlashRowEraseUs = 10 + 1000 + 5 + 1;
  static constexpr std::uint64_t FlashMassEraseUs = 10 + 4000 + 100 + 1;
  static constexpr unsigned MinWriteMs = 10;

  // The monitor's rate from the oscillator.
  double MonitorRate() const { return Hc908MonitorRateOf(OscillatorKHz); }
  bool RateMatches(double rate) const;

  // Reset into the monitor; false when it does not start.
  bool EnterMonitor(double irqVolts, bool supply);
  // The eight bytes sent after reset (nullptr: none sent); true when the
  // memory is open afterwards.
  bool Unlock(const std::uint8_t* code);
  bool InMonitor() const { return Monitor; }
  bool Unlocked() const { return Open; }
  bool SecurityBlank() const;

  std::uint8_t Read(std::uint32_t address) const;
  // A register or RAM byte; other addresses ignore it.
  void WriteRegister(std::uint32_t address, std::uint8_t value);
  // An EEPROM byte or protect register through `control`, `ms` the write time.
  void ProgramEeprom(std::uint32_t address, std::uint8_t value, std::uint32_t control, unsigned ms,
                     std::uint64_t& busyUs);
  // Flash: false when the array refuses; `failedAt` the byte that did not program.
  bool ProgramFlash(std::uint32_t address, const std::uint8_t* data, int count, std::uint32_t flcr,
                    std::uint32_t flbpr, std::uint32_t& failedAt, std::uint64_t& busyUs);
  bool EraseFlash(std::uint32_t address, bool mass, std::uint32_t flcr, std::uint32_t flbpr,
                  std::uint64_t& busyUs);

  // 0: none, 1: FLASH-1, 2: FLASH-2.
  int FlashArrayOf(std::uint32_t address) const;
  std::uint8_t FlashErased() const { return Traits.Alg == 3 ? 0xFF : 0x00; }
  bool HasFlash() const { return Traits.Alg >= 2; }
  int EepromArrayOf(std::uint32_t address) const; // 0: none, 1, 2

  void PinsChanged(const class TPinModel& pins) override;

  std::vector<std::uint8_t> Memory; // the map as "All Memory" shows it
  THc908Faults Faults;
  double OscillatorKHz;
  int Connects = 0;
  std::uint64_t EepromWrites = 0, FlashPages = 0, FlashErases = 0;

private:
  bool Sticks(std::uint32_t address);
  bool FlashProtected(int array, std::uint32_t address) const;
  TTraits Traits;
  bool Monitor = false;
  bool Open = false;
  bool Supply = false;
};

// Puts the HC908 parts in the virtual socket.
void RegisterHc908SocketParts();
