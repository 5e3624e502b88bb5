#include "sim/mismempart.h"

#include "sim/phasetiming.h"
#include "sim/pinmodel.h"
#include "sim/sde2506part.h"
#include "sim/simclock.h"

TMisMemPart::TMisMemPart(TMisProtocol protocol, std::size_t capacity)
    : Cells(capacity == 0 ? 1 : capacity, 0xFF), Kind(protocol) {}

std::uint64_t TMisMemPart::Now() const {
  return SimClock ? SimClock->Now() : 0;
}

bool TMisMemPart::Timed(std::int64_t since, std::uint64_t nowUs, std::uint32_t minNs,
                        const char* what) {
  return PhaseLongEnough(Trace, since, nowUs, minNs, what);
}

void TMisMemPart::Store(std::size_t offset, std::uint8_t value) {
  ++WriteCycles;
  if (!Faults.WritesDoNotStick) Cells[offset % Cells.size()] = value;
}

// Timings from the data sheets where we have them (CAT64LC10: SK up to 1 MHz);
// the M6M, TC89 and CXK parts are taken as slow as the 250 kHz parts of
// their time.
const TThreeWirePart::TTraits TThreeWirePart::M6M = {
    TMisProtocol::M6M, false, true, true, false, false, 16, 10000, 2000};
const TThreeWirePart::TTraits TThreeWirePart::CAT64 = {
    TMisProtocol::CAT64, true, true, true, false, false, 16, 5000, 500};
const TThreeWirePart::TTraits TThreeWirePart::TC89 = {
    TMisProtocol::TC89, false, true, false, true, false, 8, 10000, 2000};
const TThreeWirePart::TTraits TThreeWirePart::CXK = {
    TMisProtocol::CXK, false, false, false, false, true, 8, 20000, 2000};

TThreeWirePart::TThreeWirePart(const TTraits& traits, std::size_t capacity, int addressBits)
    : TMisMemPart(traits.Protocol, capacity), Traits(traits),
      AddressBits(addressBits > 2 ? addressBits : 8) {}

std::uint32_t TThreeWirePart::Words() const {
  const auto bytes = static_cast<std::uint32_t>(Cells.size());
  return Wide() ? (bytes / 2 ? bytes / 2 : 1) : bytes;
}

// The unused high address bits of the smaller parts are "don't care".
std::uint32_t TThreeWirePart::WordAt(std::uint32_t address) const {
  address %= Words();
  if (!Wide()) return Cells[address];
  return static_cast<std::uint32_t>(Cells[2 * address] << 8) | Cells[2 * address + 1];
}

bool TThreeWirePart::Busy(std::uint64_t nowUs) const {
  return CycleForever || (Cycle != TPending::None && nowUs < CycleEnd);
}

void TThreeWirePart::Reset() {
  State = TState::Idle;
  Pending = TPending::None;
  Shift = 0;
}

void TThreeWirePart::Clock(bool di) {
  switch (State) {
  case TState::Idle:
    if (di) {
      State = TState::Opcode;
      Need = 2;
      Shift = 0;
    }
    return;
  case TState::Opcode:
  case TState::Address:
  case TState::Data:
    Shift = (Shift << 1) | (di ? 1u : 0u);
    if (--Need == 0) Decode();
    return;
  case TState::Reading: {
    const int width = Wide() ? 16 : 8;
    Out = ((WordAt(Address) >> (width - 1 - OutBit)) & 1u) != 0;
    if (++OutBit == width) {
      OutBit = 0;
      ++Address;
    }
    return;
  }
  case TState::Done:
    return;
  }
}

void TThreeWirePart::Decode() {
  if (State == TState::Opcode) {
    Opcode = static_cast<int>(Shift);
    State = TState::Address;
    Need = AddressBits;
    Shift = 0;
    return;
  }
  if (State == TState::Data) {
    Data = Shift;
    State = TState::Done;
    return;
  }
  Address = Shift;
  Shift = 0;
  State = TState::Done;
  switch (Opcode) {
  case 2: // READ: the dummy zero, then the word
    State = TState::Reading;
    OutBit = 0;
    Out = false;
    return;
  case 1:
    State = TState::Data;
    Need = Wide() ? 16 : 8;
    Pending = TPending::Write;
    return;
  case 3:
    Pending = TPending::Erase;
    return;
  default:
    switch (Address >> (AddressBits - 2)) {
    case 3:
      WriteEnable = true;
      return;
    case 0:
      WriteEnable = false;
      return;
    case 2:
      Pending = TPending::EraseAll;
      return;
    default: // no write-all on these parts
      return;
    }
  }
}

void TThreeWirePart::Deselect(std::uint64_t nowUs) {
  const TPending pending = State == TState::Done ? Pending : TPending::None;
  Reset();
  if (pending == TPending::None || !WriteEnable || Busy(nowUs)) return;
  Cycle = pending;
  CycleAddress = Address;
  CycleData = Data;
  CycleEnd = nowUs + Traits.WriteCycleUs;
  CycleForever = Faults.StaysBusy;
  OscStalled = false;
  LastOsc = nowUs;
}

void TThreeWirePart::Finish(std::uint64_t nowUs) {
  if (Cycle == TPending::None || CycleForever || nowUs < CycleEnd) return;
  const TPending done = Cycle;
  Cycle = TPending::None;
  if (Traits.OscTimed && (OscStalled || CycleEnd - LastOsc > MaxOscGapUs)) {
    Trace.push_back("OSC stopped during the write cycle: the cell keeps its value");
    return;
  }
  if (done == TPending::EraseAll) {
    ++EraseCycles;
    if (!Faults.WritesDoNotStick)
      for (auto& c : Cells)
        c = 0xFF;
    return;
  }
  const std::uint32_t value = done == TPending::Erase ? 0xFFFFu : CycleData;
  const std::uint32_t word = CycleAddress % Words();
  if (!Wide()) {
    Store(word, static_cast<std::uint8_t>(value));
    return;
  }
  Store(2 * word, static_cast<std::uint8_t>(value >> 8));
  Store(2 * word + 1, static_cast<std::uint8_t>(value));
}

TTargetDrive TThreeWirePart::Drive(int pin) const {
  if (pin != PinP3 || !Supply || Faults.Silent || !Cs || Refused || InReset)
    return TTargetDrive::None;
  if (State == TState::Reading) return Out ? TTargetDrive::High : TTargetDrive::Low;
  if (State != TState::Idle) return TTargetDrive::None;
  return Traits.ReadyBusy && Busy(Now()) ? TTargetDrive::Low : TTargetDrive::High;
}

void TThreeWirePart::PinsChanged(const TPinModel& pins) {
  const std::uint64_t now = Now();
  if (!pins.SupplyOn()) {
    if (Supply) {
      // Power-up state at the next supply: writes disabled, nothing running.
      Finish(now);
      Cycle = TPending::None;
      CycleForever = false;
      WriteEnable = false;
      Reset();
    }
    Supply = false;
    Cs = Clk = false;
    return;
  }
  const bool p4 = pins.High(PinP4);
  const bool cs = pins.High(PinP7) != Traits.CsActiveLow;
  const bool clk = pins.High(PinP2);
  const bool di = pins.High(PinP6);
  if (!Supply) {
    Supply = true;
    Cs = cs;
    Clk = clk;
    Di = di;
    DiChanged = Never;
    Osc = OrgHigh = p4;
    InReset = Traits.ResetPin && !p4;
    CsOff = ClkRose = ClkFell = Never;
    Refused = false;
    Reset();
    return;
  }
  Finish(now);
  if (Traits.OscTimed && p4 != Osc) {
    Osc = p4;
    if (Cycle != TPending::None) {
      if (now - LastOsc > MaxOscGapUs) OscStalled = true;
      LastOsc = now;
    }
  }
  if (Traits.OrgPin) OrgHigh = p4;
  if (Traits.ResetPin) {
    InReset = !p4;
    if (InReset) Reset();
  }
  const auto refuse = [this] {
    Refused = true;
    Reset();
  };
  if (cs != Cs) {
    Cs = cs;
    if (cs) {
      Refused = false;
      if (!Timed(CsOff, now, Traits.MinHalfNs, "CS deselected"))
        refuse();
      else
        Reset();
    } else {
      CsOff = static_cast<std::int64_t>(now);
      if (!Refused) Deselect(now);
      Reset();
    }
  }
  if (di != Di) {
    Di = di;
    DiChanged = static_cast<std::int64_t>(now);
  }
  if (clk == Clk) return;
  Clk = clk;
  const bool listening = Cs && !Refused && !InReset;
  if (clk) {
    if (listening) {
      if (Timed(ClkFell, now, Traits.MinHalfNs, "CLK low") &&
          Timed(DiChanged, now, DiSetupNs, "DI set-up"))
        Clock(di);
      else
        refuse();
    }
    ClkRose = static_cast<std::int64_t>(now);
  } else {
    if (listening && !Timed(ClkRose, now, Traits.MinHalfNs, "CLK high")) refuse();
    ClkFell = static_cast<std::int64_t>(now);
  }
}

std::shared_ptr<TMisMemPart> MakeMisMemPart(const std::string& classCode, std::uint32_t capacity,
                                            int addressBits) {
  const TThreeWirePart::TTraits* traits = nullptr;
  if (classCode == "m6m8") traits = &TThreeWirePart::M6M;
  if (classCode == "cat6") traits = &TThreeWirePart::CAT64;
  if (classCode == "cxso") traits = &TThreeWirePart::CXK;
  if (classCode == "tcto") traits = &TThreeWirePart::TC89;
  if (traits) return std::make_shared<TThreeWirePart>(*traits, capacity, addressBits);
  if (classCode == "sdes") return std::make_shared<TSDE2506Part>(capacity);
  return nullptr;
}
