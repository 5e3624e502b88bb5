#include "sim/serialbootpart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "link/protocol/cr16cmds.h"
#include "link/protocol/neccmds.h"
#include "link/protocol/stcmds.h"
#include "link/protocol/tms2cmds.h"
#include "link/protocol/tmscmds.h"
#include "sim/pinmodel.h"
#include "sim/serialbootcommands.h"
#include "sim/socketentry.h"
#include "sim/virtualsocket.h"

TSerialBootPart::TSerialBootPart(const TTraits& traits)
    : OscillatorKHz(traits.OscillatorKHz), Traits(traits) {
  Traits.MapSize = std::max<std::uint32_t>(Traits.MapSize, RamTop);
  Memory.assign(Traits.MapSize, 0x00);
  // ROM holds code; a recognisable pattern, so a read of "All Memory" shows it.
  for (std::uint32_t a = RamTop; a < Traits.MapSize; ++a)
    Memory[a] = static_cast<std::uint8_t>((a * 13u + 0x5Bu) >> 1);
  for (std::uint32_t a = 0; a < Traits.E2Size; ++a)
    if (Traits.E2Start + a < Traits.MapSize) Memory[Traits.E2Start + a] = 0xFF;
}

double TSerialBootPart::Rate() const {
  // The boot code divides the crystal; these are the rates at 4 MHz.
  const double scale = OscillatorKHz / 4000.0;
  switch (Traits.Kind) {
  case TBootKind::Nec:
    return 9600.0 * scale;
  case TBootKind::Tms:
    return TmsBitRate * scale;
  case TBootKind::St:
    return StBitRate * scale;
  case TBootKind::Cr16:
    return Cr16BitRate * scale;
  default:
    return 0;
  }
}

double TSerialBootPart::VoltsLow() const {
  switch (Traits.Kind) {
  case TBootKind::Nec:
    return NecBootVoltsLow;
  case TBootKind::Cr16:
    return Cr16BootVoltsLow;
  default:
    return Tms2BootVoltsLow;
  }
}

double TSerialBootPart::VoltsHigh() const {
  switch (Traits.Kind) {
  case TBootKind::Nec:
    return NecBootVoltsHigh;
  case TBootKind::Cr16:
    return Cr16BootVoltsHigh;
  default:
    return Tms2BootVoltsHigh;
  }
}

bool TSerialBootPart::EnterBoot(double p1Volts, bool supply) {
  Boot = false;
  WriteEnabled = false;
  Programming = false;
  WriteMs = 0;
  ++Connects;
  if (!supply || Faults.NoAnswer) return false;
  if (p1Volts < VoltsLow() || p1Volts > VoltsHigh()) return false;
  Boot = true;
  return true;
}

void TSerialBootPart::WriteRegister(std::uint32_t address, std::uint8_t value) {
  if (Traits.Kind == TBootKind::Nec && address == Traits.WriteControl)
    WriteEnabled = (value & NecEnableBit) != 0;
}

bool TSerialBootPart::IsEeprom(std::uint32_t address) const {
  return address >= Traits.E2Start && address - Traits.E2Start < Traits.E2Size;
}

bool TSerialBootPart::EepromOpen() const {
  switch (Traits.Kind) {
  case TBootKind::Nec:
    return WriteEnabled;
  case TBootKind::St:
    return Programming && WriteMs * 1000 >= ByteWriteUs;
  case TBootKind::Tms:
  case TBootKind::Tms2:
  case TBootKind::Tms4:
    return WriteMs * 1000 >= ByteWriteUs;
  default:
    return true;
  }
}

std::uint8_t TSerialBootPart::Read(std::uint32_t address) const {
  return address < Memory.size() ? Memory[address] : 0xFF;
}

bool TSerialBootPart::Write(std::uint32_t address, std::uint8_t value, std::uint64_t& busyUs) {
  if (address >= Memory.size()) return false;
  std::uint8_t& cell = Memory[address];
  if (!IsEeprom(address)) {
    // RAM takes any value; ROM keeps its own.
    if (address < RamTop) {
      cell = value;
      return true;
    }
    return cell == value;
  }
  busyUs += ByteWriteUs;
  if (!EepromOpen()) return cell == value;
  if (Faults.NoStick && Faults.NoStickAt < 0) Faults.NoStickAt = static_cast<int>(address);
  if (Faults.NoStick && static_cast<int>(address) == Faults.NoStickAt) return false;
  // Each byte write erases the cell and programs it in one cycle.
  cell = value;
  ++Writes;
  return true;
}

void TSerialBootPart::PinsChanged(const TPinModel& pins) {
  const bool was = Supply;
  Supply = pins.SupplyOn();
  if (was && !Supply) {
    Boot = false;
    WriteEnabled = false;
    Programming = false;
  }
}

namespace {
TBootKind KindOf(const std::string& code) {
  if (code == "tms2") return TBootKind::Tms2;
  if (code == "tms4") return TBootKind::Tms4;
  if (code == "tms3") return TBootKind::Tms;
  if (code == "st62") return TBootKind::St;
  if (code == "cr16") return TBootKind::Cr16;
  return TBootKind::Nec;
}

std::uint8_t GroupOf(TBootKind kind) {
  switch (kind) {
  case TBootKind::Nec:
    return NecGroup;
  case TBootKind::Tms:
    return TmsGroup;
  case TBootKind::St:
    return StGroup;
  case TBootKind::Cr16:
    return Cr16Group;
  default:
    return Tms2Group;
  }
}

// The TMS370 types whose watchdog registers differ from the family's.
struct TTmsWatchdog {
  const char* Name;
  std::array<std::uint8_t, 3> Bytes;
};
constexpr TTmsWatchdog TmsWatchdogs[] = {{"TMS370Cx32", {0x4E, 0x4F, 0x02}}};

TSocketEntry MakeEntry(const TSocketPartDesc& partDesc) {
  TSerialBootPart::TTraits t;
  for (const TTmsWatchdog& w : TmsWatchdogs)
    if (partDesc.Name == w.Name) t.Watchdog = w.Bytes;
  t.Kind = KindOf(partDesc.ClassCode);
  t.MapSize = partDesc.MemCap ? partDesc.MemCap : 0x10000;
  t.E2Start = partDesc.E2Start;
  t.E2Size = partDesc.HasEeprom ? partDesc.Capacity : 0;
  t.OscillatorKHz = partDesc.OscillatorKHz ? partDesc.OscillatorKHz : 4000;
  t.WriteControl = partDesc.WriteControl;
  auto part = std::make_shared<TSerialBootPart>(t);
  TSocketEntry entry;
  SocketContents(entry, part);
  entry.Groups.push_back({GroupOf(t.Kind), std::make_shared<TSerialBootCommands>()});
  entry.Fault = [part](const std::string& name, std::string& error) {
    TSerialBootFaults& f = part->Faults;
    if (const TFaultMatch m = McuFault(name, f, part->OscillatorKHz, error); m != TFaultMatch::No)
      return m == TFaultMatch::Yes;
    if (name == "wrong-id")
      f.WrongId = true;
    else if (name == "nak")
      f.Nak = true;
    else if (name == "mode-low")
      f.ModeLow = true;
    else
      return false;
    return true;
  };
  return entry;
}
} // namespace

void RegisterSerialBootSocketParts() {
  const char* help = "NEC/TMS370/ST6/CR16 parts: noanswer, nostick[=ADDR] (a byte does not "
                     "program), wrong-id (ST6 identification), nak (CR16 refuses writes), "
                     "mode-low (NEC/MOT or ENV0 held low), osc=KHZ";
  for (const char* code : {"necf", "tms2", "tms4", "tms3", "st62", "cr16"})
    RegisterSocketPart(code, MakeEntry, help);
}
