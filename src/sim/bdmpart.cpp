#include "sim/bdmpart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "sim/bdmcommands.h"
#include "sim/pinmodel.h"
#include "sim/socketentry.h"
#include "sim/virtualsocket.h"

namespace {
constexpr std::uint32_t MapSize = 0x10000;
constexpr std::uint32_t FlashStart = 0x4000;
// Register blocks: 512 bytes on the HC912, 1 KB on the S12 parts.
constexpr std::uint32_t Hc912Registers = 0x200, S12Registers = 0x400;
constexpr std::uint32_t S12EStat = 0x115;
} // namespace

TBdmPart::TBdmPart(const TTraits& traits) : OscillatorKHz(traits.OscillatorKHz), Traits(traits) {
  Memory.assign(MapSize, 0x00);
  // Flash holds code; a recognisable pattern, so "All Memory" shows it.
  for (std::uint32_t a = FlashStart; a < MapSize; ++a)
    Memory[a] = static_cast<std::uint8_t>((a * 37u + 0x5Bu) >> 1);
  Eeprom.assign(Traits.E2Size, 0xFF);
}

bool TBdmPart::Reset(bool supply, bool bkgdLow) {
  ++Resets;
  Active = Synced = false;
  InitEE = 0x01;
  EEDivH = EEDivL = 0;
  EEMcr = static_cast<std::uint8_t>(Hc912NoShadow | 0x3C);
  EEProt = 0xFF;
  EClkDiv = 0;
  EProt = 0;
  Ccr = 0xD8;
  if (!supply || !bkgdLow || Faults.NoAnswer) return false;
  // NOBDML is loaded from the shadow word at reset.
  if (Traits.Kind == TKind::HC912 && LockedOut()) return false;
  Active = true;
  return true;
}

bool TBdmPart::SetTiming(const std::uint8_t* bytes) {
  const TBdmTiming* own = BdmTimingOf(static_cast<int>(OscillatorKHz));
  Synced = Active && own && std::equal(own->Bytes.begin(), own->Bytes.end(), bytes);
  return Synced;
}

void TBdmPart::PinsChanged(const TPinModel& pins) {
  const bool was = Supply;
  Supply = pins.SupplyOn();
  if (was && !Supply) Active = Synced = false;
}

int TBdmPart::LocalEepromIndex(std::uint32_t address) const {
  std::uint32_t base = Traits.E2Start;
  if (Traits.Kind == TKind::S12X) return -1;
  if (Traits.Kind == TKind::S12) {
    if ((InitEE & 0x01) == 0) return -1;
    base = static_cast<std::uint32_t>(InitEE & 0xF8) << 8;
  }
  return address >= base && address - base < Traits.E2Size ? static_cast<int>(address - base) : -1;
}

int TBdmPart::EepromIndex(std::uint32_t address) const {
  if (Traits.Kind != TKind::S12X) return LocalEepromIndex(address);
  return address >= Traits.E2Start && address - Traits.E2Start < Traits.E2Size
             ? static_cast<int>(address - Traits.E2Start)
             : -1;
}

std::uint8_t TBdmPart::Read(std::uint32_t address) const {
  address &= 0xFFFF;
  const bool hc912 = Traits.Kind == TKind::HC912;
  if (address < (hc912 ? Hc912Registers : S12Registers)) {
    switch (address) {
    case BdmModeReg:
      return hc912 ? 0x18 : 0x08; // special single chip, IVIS (and ESTR)
    case BdmInitEE:
      return InitEE;
    default:
      break;
    }
    if (hc912) {
      if (address == Hc912EEDiv) return EEDivH;
      if (address == Hc912EEDiv + 1) return EEDivL;
      if (address == Hc912EEMcr)
        return static_cast<std::uint8_t>((EEMcr & 0x7F) | (Shadow[0] & BdmNoLockout));
      if (address == Hc912EEProt) return EEProt;
    } else {
      if (address == S12EClkDiv) return EClkDiv;
      if (address == S12EProt) return EProt;
      if (address == S12EStat) return 0xC0; // CBEIF, CCIF: idle
    }
    return Memory[address];
  }
  if (hc912 && (EEMcr & Hc912NoShadow) == 0 && address >= BdmShadowWord &&
      address < BdmShadowWord + 2)
    return Shadow[address - BdmShadowWord];
  if (const int i = LocalEepromIndex(address); i >= 0) return Eeprom[static_cast<std::size_t>(i)];
  return Memory[address];
}

void TBdmPart::Write(std::uint32_t address, std::uint8_t value) {
  address &= 0xFFFF;
  const bool hc912 = Traits.Kind == TKind::HC912;
  if (address < (hc912 ? Hc912Registers : S12Registers)) {
    if (address == BdmModeReg) return;
    if (address == BdmInitEE) {
      InitEE = value;
      return;
    }
    if (hc912) {
      if (address == Hc912EEDiv) {
        EEDivH = value & 0x03;
        return;
      }
      if (address == Hc912EEDiv + 1) {
        EEDivL = value;
        return;
      }
      if (address == Hc912EEMcr) {
        EEMcr = value;
        return;
      }
      if (address == Hc912EEProt) {
        EEProt = value;
        return;
      }
    } else {
      if (address == S12EClkDiv) {
        // Special modes may write it any time; EDIVLD tells it was loaded.
        if (!Faults.DividerStuck)
          EClkDiv = static_cast<std::uint8_t>(S12EDivLoaded | (value & 0x7F));
        return;
      }
      if (address == S12EProt) {
        EProt = value;
        return;
      }
      if (address == S12EStat) return;
    }
    Memory[address] = value;
    return;
  }
  // The arrays are not written by stores; RAM below the flash is.
  if (LocalEepromIndex(address) >= 0 || address >= FlashStart) return;
  Memory[address] = value;
}

std::uint8_t TBdmPart::ReadGlobal(std::uint32_t address) const {
  if (Traits.Kind != TKind::S12X) return Read(address);
  if (const int i = EepromIndex(address); i >= 0) return Eeprom[static_cast<std::size_t>(i)];
  return 0xFF;
}

std::uint8_t TBdmPart::ReadBdmRegister(std::uint32_t address) const {
  if (address == BdmStatusReg) return 0xC0; // ENBDM, BDMACT
  if (address == BdmCcrReg) return Ccr;
  return 0x00;
}

void TBdmPart::WriteBdmRegister(std::uint32_t address, std::uint8_t value) {
  if (address == BdmCcrReg) Ccr = value;
}

double TBdmPart::EepromClockKHz() const {
  if (Traits.Kind == TKind::HC912) return 0;
  if ((EClkDiv & S12EDivLoaded) == 0) return 0;
  const double prescaled = (EClkDiv & 0x40) ? OscillatorKHz / 8.0 : OscillatorKHz;
  return prescaled / ((EClkDiv & 0x3F) + 1);
}

bool TBdmPart::CellsTake() const {
  if (Traits.Kind == TKind::HC912) {
    if (!Traits.EeDivider) return true;
    // EEDIV counts the oscillator over 35 us; far off, the pulses are wrong.
    const double wanted = OscillatorKHz * 0.035;
    const int divider = (EEDivH << 8) | EEDivL;
    return std::fabs(divider - wanted) <= wanted * 0.1;
  }
  const double clock = EepromClockKHz();
  return clock >= EClockMinKHz && clock <= EClockMaxKHz;
}

bool TBdmPart::NoStickHere(int index) {
  if (!Faults.NoStick) return false;
  if (Faults.NoStickAt < 0) Faults.NoStickAt = index;
  return index == Faults.NoStickAt;
}

bool TBdmPart::ProgramByte(std::uint32_t address, std::uint8_t value, std::uint64_t writeUs,
                           std::uint64_t& busyUs) {
  if (Traits.Kind != TKind::HC912) {
    // The S12 arrays take only their own commands.
    return Read(address) == value;
  }
  std::uint8_t* cell = nullptr;
  int index = -1;
  if ((EEMcr & Hc912NoShadow) == 0 && address >= BdmShadowWord && address < BdmShadowWord + 2) {
    cell = &Shadow[address - BdmShadowWord];
  } else {
    index = LocalEepromIndex(address);
    if (index < 0) {
      Write(address, value);
      return Read(address) == value;
    }
    cell = &Eeprom[static_cast<std::size_t>(index)];
  }
  if (*cell == value) return true;
  if ((EEProt & 0x3F) != 0) return false; // a protected block
  if (index >= 0 && NoStickHere(index)) {
    busyUs += writeUs;
    return false;
  }
  if (!CellsTake()) {
    busyUs += writeUs;
    return false;
  }
  // Programming only clears bits: a 1 wanted back needs the byte erased.
  if (value & ~*cell) {
    *cell = 0xFF;
    busyUs += writeUs;
    ++Erases;
  }
  if (value != 0xFF) {
    *cell &= value;
    busyUs += writeUs;
  }
  return *cell == value;
}

TBdmPart::TCommandResult TBdmPart::EraseSector(std::uint32_t address, std::uint64_t& busyUs) {
  const int index = Traits.Kind == TKind::HC912 ? -1 : EepromIndex(address);
  if (index < 0 || (index & 3) != 0 || (EClkDiv & S12EDivLoaded) == 0)
    return TCommandResult::AccessError;
  if ((EProt & 0x88) != 0x88) return TCommandResult::ProtectionError;
  busyUs += SectorEraseUs;
  ++Erases;
  if (CellsTake())
    std::fill_n(Eeprom.begin() + index, std::min<int>(4, static_cast<int>(Eeprom.size()) - index),
                0xFF);
  return TCommandResult::Done;
}

TBdmPart::TCommandResult TBdmPart::ProgramWord(std::uint32_t address, std::uint8_t first,
                                               std::uint8_t second, std::uint64_t& busyUs) {
  const int index = Traits.Kind == TKind::HC912 ? -1 : EepromIndex(address);
  if (index < 0 || (index & 1) != 0 || index + 1 >= static_cast<int>(Eeprom.size()) ||
      (EClkDiv & S12EDivLoaded) == 0)
    return TCommandResult::AccessError;
  if ((EProt & 0x88) != 0x88) return TCommandResult::ProtectionError;
  busyUs += WordProgramUs;
  ++WordPrograms;
  if (!CellsTake()) return TCommandResult::Done;
  const std::uint8_t values[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    std::uint8_t& cell = Eeprom[static_cast<std::size_t>(index + i)];
    if ((cell & values[i]) != cell && NoStickHere(index + i)) continue;
    cell &= values[i];
  }
  return TCommandResult::Done;
}

namespace {
TSocketEntry MakeEntry(const TSocketPartDesc& partDesc) {
  TBdmPart::TTraits t;
  t.Kind = partDesc.ClassCode == "9s12"   ? TBdmPart::TKind::S12
           : partDesc.ClassCode == "s12x" ? TBdmPart::TKind::S12X
                                          : TBdmPart::TKind::HC912;
  t.E2Start = partDesc.E2Start;
  t.E2Size = partDesc.HasEeprom ? partDesc.Capacity : 0;
  t.OscillatorKHz = partDesc.OscillatorKHz ? partDesc.OscillatorKHz : 4000;
  t.EeDivider = partDesc.Alg == 1;
  auto part = std::make_shared<TBdmPart>(t);
  TSocketEntry entry;
  entry.Part = part;
  // The local map as "All Memory" shows it after reset (the HC912's EEPROM
  // at its address); the EEPROM on its own is the separate space.
  entry.Dump = [part] {
    std::vector<std::uint8_t> map = part->Memory;
    if (part->Facts().Kind == TBdmPart::TKind::HC912)
      for (std::size_t i = 0; i < part->Eeprom.size(); ++i)
        if (part->Facts().E2Start + i < map.size())
          map[part->Facts().E2Start + i] = part->Eeprom[i];
    return map;
  };
  entry.Load = [part](const std::vector<std::uint8_t>& image) {
    std::copy_n(image.begin(), std::min(image.size(), part->Memory.size()), part->Memory.begin());
    if (part->Facts().Kind != TBdmPart::TKind::HC912) return;
    for (std::size_t i = 0; i < part->Eeprom.size(); ++i)
      if (part->Facts().E2Start + i < image.size())
        part->Eeprom[i] = image[part->Facts().E2Start + i];
  };
  entry.DumpEeprom = [part] { return part->Eeprom; };
  entry.LoadEeprom = [part](const std::vector<std::uint8_t>& image) {
    std::copy_n(image.begin(), std::min(image.size(), part->Eeprom.size()), part->Eeprom.begin());
  };
  entry.Groups.push_back({BdmGroup, std::make_shared<TBdmCommands>()});
  entry.Fault = [part](const std::string& name, std::string& error) {
    TBdmFaults& f = part->Faults;
    if (const TFaultMatch m = McuFault(name, f, part->OscillatorKHz, error); m != TFaultMatch::No)
      return m == TFaultMatch::Yes;
    if (name == "divider")
      f.DividerStuck = true;
    else if (name == "locked")
      part->Shadow[0] = static_cast<std::uint8_t>(part->Shadow[0] & ~BdmNoLockout);
    else
      return false;
    return true;
  };
  return entry;
}
} // namespace

void RegisterBdmSocketParts() {
  const char* help = "HC12/S12/S12X parts: noanswer, nostick[=OFFSET] (an EEPROM byte does not "
                     "program), divider (the EEPROM clock divider does not load), locked (BDM "
                     "lockout enabled), osc=KHZ";
  for (const char* code : {"m912", "9s12", "s12x"})
    RegisterSocketPart(code, MakeEntry, help);
}
