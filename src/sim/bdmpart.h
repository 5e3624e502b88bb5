#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/protocol/bdmcmds.h"
#include "sim/targetpart.h"

// Faults of a virtual BDM part.
struct TBdmFaults {
  bool NoAnswer = false;     // BKGD never answers
  bool NoStick = false;      // one EEPROM byte does not program:
  int NoStickAt = -1;        // this buffer offset (-1: the first one written)
  bool DividerStuck = false; // the EEPROM clock divider keeps its reset value
};

// An MC68HC912, MC9S12 or MC9S12X in special single-chip mode behind its
// background debug interface, from the data sheets:
//  - the part enters active BDM when BKGD is low as RESET rises, and its BDM
//    answers only at the bit timing of its own oscillator;
//  - MODE (0x0B) reads below 64 in the special modes, BDMSTS (0xFF01) shows
//    ENBDM and BDMACT, the CCR holding register (0xFF06) keeps what is
//    written;
//  - HC912: the EEPROM sits at its address; EEPROT (0xF1) protects it until
//    cleared; the parts with the newer module (Alg 1) time programming from
//    EEDIV (0xEE, oscillator x 35 us) and do not program with a wrong one; a
//    byte needs erasing before a bit goes back to 1; EEMCR (0xF0) bit 6
//    shows the shadow word at 0x0FC0, whose bit 7 (NOBDML) clear locks the
//    BDM out from the next reset on;
//  - S12: INITEE (0x12) places the EEPROM (reset: at 0, under the
//    registers); S12X: the EEPROM is at its global address. ECLKDIV (0x110)
//    must be loaded with a divider that gives 150..200 kHz from the
//    oscillator, EPROT (0x114) opened; then a 4-byte sector erases (20 ms)
//    and an aligned word programs (bits 1 to 0 only, 46 us). Without a
//    loaded divider a command is refused; with a wrong one it runs but the
//    cells do not take.
class TBdmPart : public TTargetPart {
public:
  enum class TKind { HC912, S12, S12X };
  struct TTraits {
    TKind Kind = TKind::HC912;
    std::uint32_t E2Start = 0xD00; // HC912: local; S12: after remap; S12X: global
    std::uint32_t E2Size = 0x300;
    std::uint32_t OscillatorKHz = 4000;
    bool EeDivider = false; // HC912 with EEDIV (Alg 1)
  };
  explicit TBdmPart(const TTraits& traits);

  static constexpr std::uint64_t SectorEraseUs = 20000;
  static constexpr std::uint64_t WordProgramUs = 46;
  static constexpr double EClockMinKHz = 150, EClockMaxKHz = 200;

  // Reset with BKGD low; false when the part does not enter active BDM.
  bool Reset(bool supply, bool bkgdLow);
  // The module's bit timing; true when it is the one the part's clock needs.
  bool SetTiming(const std::uint8_t* bytes);
  bool Answers() const { return Active && Synced; }
  // In active BDM, whatever timing the module uses.
  bool Awake() const { return Active; }
  void Disconnect() { Active = Synced = false; }

  // The local map as the CPU sees it (registers, EEPROM window, RAM, flash).
  std::uint8_t Read(std::uint32_t address) const;
  void Write(std::uint32_t address, std::uint8_t value);
  std::uint8_t ReadGlobal(std::uint32_t address) const;
  std::uint8_t ReadBdmRegister(std::uint32_t address) const;
  void WriteBdmRegister(std::uint32_t address, std::uint8_t value);

  // HC912: programs one byte (erasing it first where needed); false when
  // the byte did not take or cannot be programmed.
  bool ProgramByte(std::uint32_t address, std::uint8_t value, std::uint64_t writeUs,
                   std::uint64_t& busyUs);
  // S12/S12X EEPROM commands at a local (S12) or global (S12X) address.
  enum class TCommandResult { Done, AccessError, ProtectionError };
  TCommandResult EraseSector(std::uint32_t address, std::uint64_t& busyUs);
  TCommandResult ProgramWord(std::uint32_t address, std::uint8_t high, std::uint8_t low,
                             std::uint64_t& busyUs);

  void PinsChanged(const class TPinModel& pins) override;

  // Index into Eeprom of an address (local for HC912/S12, global for S12X); -1 outside.
  int EepromIndex(std::uint32_t address) const;
  // The EEPROM clock the divider gives (kHz); 0 when it is not loaded.
  double EepromClockKHz() const;
  bool LockedOut() const { return (Shadow[0] & BdmNoLockout) == 0; }
  const TTraits& Facts() const { return Traits; }

  std::vector<std::uint8_t> Memory; // RAM and flash of the local map
  std::vector<std::uint8_t> Eeprom;
  std::array<std::uint8_t, 2> Shadow{0xFF, 0xFF}; // HC912 shadow word
  TBdmFaults Faults;
  std::uint32_t OscillatorKHz;
  int Resets = 0;
  std::uint64_t Erases = 0, WordPrograms = 0;

private:
  bool CellsTake() const;
  int LocalEepromIndex(std::uint32_t address) const;
  bool NoStickHere(int index);
  TTraits Traits;
  bool Supply = false, Active = false, Synced = false;
  // Registers the model keeps.
  std::uint8_t InitEE = 0x01, EEDivH = 0, EEDivL = 0, EEMcr = 0, EEProt = 0xFF;
  std::uint8_t EClkDiv = 0, EProt = 0;
  std::uint8_t Ccr = 0xD8;
};

// Puts the HC12, S12 and S12X parts in the virtual socket.
void RegisterBdmSocketParts();
