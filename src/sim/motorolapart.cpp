#include "sim/motorolapart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "link/protocol/seriallink.h"
#include "sim/motorolacommands.h"
#include "sim/pinmodel.h"
#include "sim/socketentry.h"
#include "sim/virtualsocket.h"

TMotorolaPart::TMotorolaPart(const TTraits& traits)
    : OscillatorKHz(traits.OscillatorKHz), Traits(traits) {
  Traits.MapSize = std::max<std::uint32_t>(Traits.MapSize, 0x100);
  Memory.assign(Traits.MapSize, 0x00);
  // ROM holds code; a recognisable pattern, so a read of "All Memory" shows it.
  for (std::uint32_t a = 0x400; a < Traits.MapSize; ++a)
    Memory[a] = static_cast<std::uint8_t>((a * 29u + 0x9Du) >> 1);
  for (std::uint32_t a = 0; a < Traits.E2Size; ++a)
    if (Traits.E2Start + a < Traits.MapSize) Memory[Traits.E2Start + a] = 0xFF;
  // CONFIG: EEPROM and ROM on, COP off, not secured.
  if (Traits.ConfigAddress >= 0 &&
      static_cast<std::uint32_t>(Traits.ConfigAddress) < Traits.MapSize)
    Memory[static_cast<std::uint32_t>(Traits.ConfigAddress)] = 0x0F;
}

double TMotorolaPart::BootRate() const {
  // HC05: the SCI divides the crystal to 9600 at 4 MHz; HC11: E/16/13 with
  // E a quarter of the crystal, 7812.5 at 8 MHz.
  return Traits.HC11 ? OscillatorKHz * 1000.0 / 1024.0 : OscillatorKHz * 1000.0 / 416.6666;
}

double TMotorolaPart::TalkerRate() const {
  return Traits.HC11 ? BootRate() * 1.228786 : BootRate();
}

bool TMotorolaPart::EnterBoot(double irqVolts, bool supply) {
  Talker = 0;
  Boot = false;
  ++Connects;
  if (!supply || Faults.NoAnswer || Connects <= Faults.LateConnects) return false;
  if (!Traits.HC11 && (irqVolts < MotBootVoltsLow || irqVolts > MotBootVoltsHigh)) return false;
  Boot = true;
  return true;
}

bool TMotorolaPart::LoadTalker(const std::uint8_t* image, int length, double rate, bool& runs) {
  runs = false;
  if (!Boot || !SerialRateMatches(rate, BootRate())) return false;
  runs = length > static_cast<int>(TalkerHeaderSize) && image[0] == TalkerMagic0 &&
         image[1] == TalkerMagic1 &&
         image[TalkerFamilyAt] == static_cast<std::uint8_t>(Traits.Talkers) &&
         (image[TalkerKindAt] == TalkerKindRead || image[TalkerKindAt] == TalkerKindWrite) &&
         image[TalkerSumAt] == TalkerSum(image, static_cast<std::size_t>(length));
  if (runs) Talker = image[TalkerKindAt];
  // The boot ROM jumps to RAM: from now on only the talker answers.
  Boot = false;
  return true;
}

bool TMotorolaPart::IsEeprom(std::uint32_t address) const {
  const bool inArray = address >= Traits.E2Start && address - Traits.E2Start < Traits.E2Size;
  return inArray || static_cast<int>(address) == Traits.ConfigAddress;
}

std::uint8_t TMotorolaPart::Read(std::uint32_t address) const {
  return address < Memory.size() ? Memory[address] : 0xFF;
}

bool TMotorolaPart::Write(std::uint32_t address, std::uint8_t value, std::uint64_t& busyUs) {
  if (address >= Memory.size()) return false;
  std::uint8_t& cell = Memory[address];
  if (!IsEeprom(address)) {
    // RAM and registers take any value; ROM keeps its own.
    if (address < 0x400 || (Traits.HC11 && address >= 0x1000 && address < 0x1080)) {
      cell = value;
      return true;
    }
    return cell == value;
  }
  if (cell == value) return true;
  // A cell that does not program: the first one written, or the one named.
  if (Faults.NoStick && Faults.NoStickAt < 0) Faults.NoStickAt = static_cast<int>(address);
  if (Faults.NoStick && static_cast<int>(address) == Faults.NoStickAt) {
    busyUs += ByteProgramUs;
    return false;
  }
  // Programming only clears bits: a 1 wanted back needs the byte erased first.
  if (value & ~cell) {
    cell = 0xFF;
    busyUs += ByteEraseUs;
    ++Erases;
  }
  if (value != 0xFF) {
    cell &= value;
    busyUs += ByteProgramUs;
    ++Programs;
  }
  return cell == value;
}

void TMotorolaPart::PinsChanged(const TPinModel& pins) {
  const bool was = Supply;
  Supply = pins.SupplyOn();
  if (was && !Supply) {
    // Power gone: RAM and the talker in it are lost.
    Boot = false;
    Talker = 0;
  }
}

namespace {
TTalkerFamily TalkersOf(const TSocketPartDesc& partDesc) {
  const std::string& c = partDesc.ClassCode;
  if (c == "m05x") return TTalkerFamily::HC05X;
  if (c == "m705") return TTalkerFamily::HC705B;
  if (c == "05e6") return partDesc.Ver1 ? TTalkerFamily::HC05EVer1 : TTalkerFamily::HC05E;
  if (c == "05l2") return TTalkerFamily::HC05L;
  if (c == "05h1") return TTalkerFamily::HC05H;
  if (c == "05p3") return partDesc.Ver1 ? TTalkerFamily::HC05PVer1 : TTalkerFamily::HC05P;
  if (c == "11k4") return TTalkerFamily::HC11K;
  if (c == "11es") return TTalkerFamily::HC11S;
  if (c == "11ea") return TTalkerFamily::HC11EA;
  if (c == "mc11") return TTalkerFamily::HC11E;
  return TTalkerFamily::HC05B;
}

TSocketEntry MakeEntry(const TSocketPartDesc& partDesc) {
  TMotorolaPart::TTraits t;
  t.Talkers = TalkersOf(partDesc);
  t.HC11 = t.Talkers >= TTalkerFamily::HC11K;
  t.MapSize = partDesc.MemCap ? partDesc.MemCap : 0x2000;
  t.E2Start = partDesc.E2Start;
  t.E2Size = partDesc.HasEeprom ? partDesc.Capacity : 0;
  t.OscillatorKHz = partDesc.OscillatorKHz ? partDesc.OscillatorKHz : 4000;
  // The register block sits at 1000h on the A/E/F/L types (layouts 1 and 4)
  // and at 0 on the K/P types.
  if (t.HC11 && partDesc.ConfigOption != 0)
    t.ConfigAddress = partDesc.ConfigOption == 1 || partDesc.ConfigOption == 4 ? 0x103F : 0x3F;
  auto part = std::make_shared<TMotorolaPart>(t);
  TSocketEntry entry;
  SocketContents(entry, part);
  entry.Groups.push_back({MotorolaGroup, std::make_shared<TMotorolaCommands>()});
  entry.Fault = [part](const std::string& name, std::string& error) {
    TMotorolaFaults& f = part->Faults;
    if (const TFaultMatch m = McuFault(name, f, part->OscillatorKHz, error); m != TFaultMatch::No)
      return m == TFaultMatch::Yes;
    if (name == "secured")
      f.Secured = true;
    else if (name == "no-aa")
      f.NoAA = true;
    else if (name == "measure-zero")
      f.MeasureZero = true;
    else if (name.rfind("late=", 0) == 0)
      f.LateConnects = std::atoi(name.c_str() + 5);
    else
      return false;
    return true;
  };
  return entry;
}
} // namespace

void RegisterMotorolaSocketParts() {
  const char* help = "MC68HC05/HC11 parts: noanswer, nostick[=ADDR] (a byte does not program), "
                     "secured (HC11), no-aa (E-branch talker silent), measure-zero (HC11 "
                     "baud probe measures 0), late=N (answers after N connects), osc=KHZ";
  for (const char* code :
       {"mc05", "m05x", "m705", "05e6", "05l2", "05h1", "05p3", "11k4", "11es", "11ea", "mc11"})
    RegisterSocketPart(code, MakeEntry, help);
}
