#include "sim/hc908part.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "link/protocol/seriallink.h"
#include "sim/hc908commands.h"
#include "sim/pinmodel.h"
#include "sim/socketentry.h"
#include "sim/virtualsocket.h"

namespace {
bool In(std::uint32_t a, std::uint32_t lo, std::uint32_t hi) {
  return a >= lo && a <= hi;
}
bool IsRegister(std::uint32_t a) {
  return a < 0x40 || In(a, 0xFE00, 0xFE1F) || In(a, 0xFF70, 0xFF7F);
}
bool IsRam(std::uint32_t a) {
  return In(a, 0x40, 0x44F);
}
} // namespace

THc908Part::THc908Part(const TTraits& traits)
    : OscillatorKHz(traits.OscillatorKHz), Traits(traits) {
  Memory.assign(0x10000, 0x00);
  for (std::uint32_t a = 0; a < Memory.size(); ++a) {
    if (IsRegister(a) || IsRam(a)) continue;
    if (EepromArrayOf(a) != 0)
      Memory[a] = 0xFF;
    else if (FlashArrayOf(a) != 0)
      Memory[a] = FlashErased();
    else if (a >= 0x8000) // ROM: a recognisable pattern
      Memory[a] = static_cast<std::uint8_t>((a * 29u + 0x9Du) >> 1);
  }
  // Unprotected EEPROM, protect/option registers writable.
  Memory[Hc908Ee1Protect] = 0xF0;
  if (Traits.Alg >= 2) Memory[Hc908Ee2Protect] = 0xF0;
  // A blank security code, so an unprogrammed part opens without one.
  std::fill_n(Memory.begin() + Hc908SecurityAt, Hc908SecurityLength,
              HasFlash() ? FlashErased() : std::uint8_t{0});
}

bool THc908Part::RateMatches(double rate) const {
  return SerialRateMatches(rate, MonitorRate());
}

bool THc908Part::EnterMonitor(double irqVolts, bool supply) {
  Monitor = false;
  Open = false;
  ++Connects;
  if (!supply || Faults.NoAnswer) return false;
  if (irqVolts < Hc908IrqVoltsLow || irqVolts > Hc908IrqVoltsHigh) return false;
  Monitor = true;
  return true;
}

bool THc908Part::SecurityBlank() const {
  const auto first = Memory.begin() + Hc908SecurityAt;
  const auto last = first + Hc908SecurityLength;
  return std::all_of(first, last, [](std::uint8_t b) { return b == 0x00; }) ||
         std::all_of(first, last, [](std::uint8_t b) { return b == 0xFF; });
}

bool THc908Part::Unlock(const std::uint8_t* code) {
  if (!Monitor) return Open = false;
  if (!code)
    Open = SecurityBlank();
  else
    Open = std::equal(code, code + Hc908SecurityLength, Memory.begin() + Hc908SecurityAt);
  return Open;
}

int THc908Part::EepromArrayOf(std::uint32_t a) const {
  if (In(a, 0x0800, 0x09FF)) return 1;
  if (Traits.Alg >= 2 && In(a, 0x0600, 0x07FF)) return 2;
  return 0;
}

int THc908Part::FlashArrayOf(std::uint32_t a) const {
  if (!HasFlash()) return 0;
  if (In(a, 0x8000, 0xFDFF) || In(a, 0xFF80, 0xFF81) || In(a, 0xFFCC, 0xFFFF)) return 1;
  if (In(a, 0x0450, 0x04FF) || In(a, 0x0580, 0x05FF) || In(a, 0x0E00, 0x7FFF)) return 2;
  return 0;
}

std::uint8_t THc908Part::Read(std::uint32_t address) const {
  if (address >= Memory.size()) return 0xFF;
  // A locked part shows registers and RAM only.
  if (!Open && !IsRegister(address) && !IsRam(address)) return LockedRead;
  return Memory[address];
}

void THc908Part::WriteRegister(std::uint32_t address, std::uint8_t value) {
  if (!Open || address >= Memory.size()) return;
  if (IsRegister(address) || IsRam(address)) Memory[address] = value;
}

bool THc908Part::Sticks(std::uint32_t address) {
  if (Faults.NoStick && Faults.NoStickAt < 0) Faults.NoStickAt = static_cast<int>(address);
  return !(Faults.NoStick && static_cast<int>(address) == Faults.NoStickAt);
}

void THc908Part::ProgramEeprom(std::uint32_t address, std::uint8_t value, std::uint32_t control,
                               unsigned ms, std::uint64_t& busyUs) {
  if (!Open) return;
  const std::uint32_t ee2Control = Traits.Alg == 3 ? Hc908Ee2ControlA : Hc908Ee2Control;
  int array = EepromArrayOf(address);
  const bool option = address == Hc908Ee1Protect || (Traits.Alg >= 2 && address == Hc908Ee2Protect);
  if (option) array = address == Hc908Ee1Protect ? 1 : 2;
  if (array == 0) return;
  // Each array answers to its own control register only.
  if (control != (array == 1 ? Hc908Ee1Control : ee2Control)) return;
  busyUs += 2ull * ms * 1000; // erase, then write
  // The timer runs only with its divider set (parts that have one).
  const bool divider = array == 1 ? Traits.Ee1Divider : Traits.Ee2Divider;
  const std::uint32_t divHigh = array == 1 ? Hc908Ee1DivHigh : Hc908Ee2DivHigh;
  if (divider && Memory[divHigh] == 0 && Memory[divHigh + 1] == 0) return;
  if (ms < MinWriteMs) return;
  const std::uint8_t nvr = Memory[array == 1 ? Hc908Ee1Protect : Hc908Ee2Protect];
  if (option) {
    if ((nvr & 0x10) == 0) return; // made permanent
  } else {
    const std::uint32_t base = array == 1 ? 0x0800 : 0x0600;
    const int block = static_cast<int>((address - base) / 0x80);
    if (nvr & (1u << block)) return;
  }
  if (!Sticks(address)) return;
  Memory[address] = value;
  ++EepromWrites;
}

bool THc908Part::FlashProtected(int array, std::uint32_t address) const {
  const std::uint8_t bpr = Memory[array == 1 ? Hc908Flash1Protect : Hc908Flash2Protect];
  if (bpr == FlashErased()) return false;
  const std::uint32_t base = array == 1 ? 0x8000 : 0x0000;
  const std::uint32_t from = base + bpr * 0x80u;
  if (array == 1) return address >= from; // the vectors and FLBPRs too
  return address >= from && address <= 0x7FFF;
}

bool THc908Part::ProgramFlash(std::uint32_t address, const std::uint8_t* data, int count,
                              std::uint32_t flcr, std::uint32_t flbpr, std::uint32_t& failedAt,
                              std::uint64_t& busyUs) {
  failedAt = address;
  const int array = FlashArrayOf(address);
  if (!Open || array == 0 || count < 1 || count > Hc908FlashPage) return false;
  const std::uint32_t last = address + static_cast<std::uint32_t>(count) - 1;
  // One page of one array, through that array's registers.
  if ((address / Hc908FlashPage) != (last / Hc908FlashPage) || FlashArrayOf(last) != array)
    return false;
  if (flcr != (array == 1 ? Hc908Flash1Control : Hc908Flash2Control) ||
      flbpr != (array == 1 ? Hc908Flash1Protect : Hc908Flash2Protect))
    return false;
  busyUs += FlashPageUs;
  ++FlashPages;
  const std::uint8_t erased = FlashErased();
  for (int i = 0; i < count; ++i) {
    const std::uint32_t a = address + static_cast<std::uint32_t>(i);
    failedAt = a;
    if (FlashProtected(array, a)) return false;
    std::uint8_t& cell = Memory[a];
    if (Sticks(a))
      cell = erased == 0 ? static_cast<std::uint8_t>(cell | data[i])
                         : static_cast<std::uint8_t>(cell & data[i]);
    if (cell != data[i]) return false;
  }
  return true;
}

bool THc908Part::EraseFlash(std::uint32_t address, bool mass, std::uint32_t flcr,
                            std::uint32_t flbpr, std::uint64_t& busyUs) {
  const int array = FlashArrayOf(address);
  if (!Open || array == 0) return false;
  if (flcr != (array == 1 ? Hc908Flash1Control : Hc908Flash2Control) ||
      flbpr != (array == 1 ? Hc908Flash1Protect : Hc908Flash2Protect))
    return false;
  const std::uint8_t bpr = Memory[array == 1 ? Hc908Flash1Protect : Hc908Flash2Protect];
  if (mass) {
    if (bpr != FlashErased()) return false; // block protection stops a mass erase
    busyUs += FlashMassEraseUs;
    for (std::uint32_t a = 0; a < Memory.size(); ++a)
      if (FlashArrayOf(a) == array) Memory[a] = FlashErased();
  } else {
    const std::uint32_t row = address & ~static_cast<std::uint32_t>(Hc908FlashRow - 1);
    if (FlashProtected(array, row)) return false;
    busyUs += FlashRowEraseUs;
    for (std::uint32_t a = row; a < row + Hc908FlashRow; ++a)
      if (FlashArrayOf(a) == array) Memory[a] = FlashErased();
  }
  ++FlashErases;
  return true;
}

void THc908Part::PinsChanged(const TPinModel& pins) {
  const bool was = Supply;
  Supply = pins.SupplyOn();
  if (was && !Supply) {
    Monitor = false;
    Open = false;
  }
}

namespace {
TSocketEntry MakeEntry(const TSocketPartDesc& partDesc) {
  THc908Part::TTraits t;
  t.Alg = partDesc.Alg >= 1 && partDesc.Alg <= 3 ? partDesc.Alg : 1;
  t.Ee1Divider = partDesc.EepromDividers;
  t.Ee2Divider = partDesc.EepromDividers && t.Alg >= 2;
  if (partDesc.OscillatorKHz) t.OscillatorKHz = partDesc.OscillatorKHz;
  auto part = std::make_shared<THc908Part>(t);
  TSocketEntry entry;
  SocketContents(entry, part);
  entry.Groups.push_back({Hc908Group, std::make_shared<THc908Commands>()});
  entry.Fault = [part](const std::string& name, std::string& error) {
    THc908Faults& f = part->Faults;
    if (const TFaultMatch m = McuFault(name, f, part->OscillatorKHz, error); m != TFaultMatch::No)
      return m == TFaultMatch::Yes;
    if (name == "secured") {
      // A programmed code the host does not know.
      static const std::uint8_t code[] = {0x3C, 0x5A, 0x96, 0x0F, 0xC3, 0xA5, 0x69, 0xF0};
      std::copy_n(code, Hc908SecurityLength, part->Memory.begin() + Hc908SecurityAt);
    } else
      return false;
    return true;
  };
  return entry;
}
} // namespace

void RegisterHc908SocketParts() {
  RegisterSocketPart("908a", MakeEntry,
                     "MC68HC908 parts: noanswer, nostick[=ADDR] (a byte does not program), "
                     "secured (an unknown security code), osc=KHZ");
}
