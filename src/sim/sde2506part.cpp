#include "sim/sde2506part.h"

#include "sim/pinmodel.h"

void TSDE2506Part::Enable() {
  Mode = TMode::Idle;
  if (Tp || (Count != 8 && Count != 16)) return;
  const bool cb = ((Bits >> (Count - 1)) & 1u) != 0;
  const std::uint32_t control = Count == 16 ? Bits >> 8 : Bits;
  Address = static_cast<std::uint8_t>(control & 0x7Fu);
  Data = Count == 16 ? static_cast<std::uint8_t>(Bits) : 0xFF;
  Mode = cb ? TMode::Reprogram : TMode::Read;
  OutBit = -1;
  Phases = 0;
}

void TSDE2506Part::EndPhase(std::uint64_t nowUs, bool apply) {
  if (!PhaseRunning) return;
  PhaseRunning = false;
  if (!apply || Faults.StaysBusy) return;
  if (!Timed(static_cast<std::int64_t>(PhaseStart), nowUs,
             static_cast<std::uint32_t>(ProgramUs * 1000), PhaseErase ? "erase" : "write"))
    return;
  const std::size_t cell = Address % Cells.size();
  if (PhaseErase) {
    if (!Faults.WritesDoNotStick) Cells[cell] = 0xFF;
  } else {
    Store(cell, static_cast<std::uint8_t>(Cells[cell] & Data));
  }
}

void TSDE2506Part::Rising(bool d, std::uint64_t nowUs) {
  switch (Mode) {
  case TMode::Entry:
    if (Count < 16) Bits |= (d ? 1u : 0u) << Count++;
    return;
  case TMode::Read:
    if (OutBit < 0)
      Register = static_cast<std::uint16_t>(Cells[Address % Cells.size()] | Address << 8);
    ++OutBit;
    return;
  case TMode::Reprogram:
    EndPhase(nowUs, true);
    if (Phases < 2) {
      ++Phases;
      PhaseRunning = true;
      PhaseErase = d;
      PhaseStart = nowUs;
    }
    return;
  case TMode::Idle:
    return;
  }
}

TTargetDrive TSDE2506Part::Drive(int pin) const {
  if (pin != PinP6 || !Supply || Faults.Silent || Ce || Tp || Refused || Mode != TMode::Read ||
      OutBit < 0 || OutBit > 15)
    return TTargetDrive::None;
  return (Register >> OutBit) & 1u ? TTargetDrive::High : TTargetDrive::Low;
}

void TSDE2506Part::PinsChanged(const TPinModel& pins) {
  const std::uint64_t now = Now();
  if (!pins.SupplyOn()) {
    PhaseRunning = false;
    Mode = TMode::Idle;
    Supply = false;
    return;
  }
  const bool ce = pins.High(PinP7), clk = pins.High(PinP2);
  Tp = pins.High(PinP3);
  if (!Supply) {
    Supply = true;
    Ce = ce;
    Clk = clk;
    Mode = ce ? TMode::Entry : TMode::Idle;
    Bits = 0;
    Count = 0;
    Refused = false;
    ClkRose = ClkFell = CeChanged = Never;
    return;
  }
  if (ce != Ce) {
    Ce = ce;
    CeChanged = static_cast<std::int64_t>(now);
    if (ce) {
      // Chip reset: a phase still running is cut off unfinished.
      EndPhase(now, false);
      Mode = TMode::Entry;
      Bits = 0;
      Count = 0;
      Refused = false;
    } else {
      Enable();
    }
  }
  if (clk == Clk || Tp) {
    Clk = clk;
    return;
  }
  Clk = clk;
  const auto refuse = [this] {
    Refused = true;
    PhaseRunning = false;
    Mode = TMode::Idle;
  };
  if (clk) {
    if (!Refused) {
      if (Timed(ClkFell, now, MinHalfNs, "clock low") &&
          Timed(CeChanged, now, MinHalfNs, "CE to clock"))
        Rising(pins.High(PinP6), now);
      else
        refuse();
    }
    ClkRose = static_cast<std::int64_t>(now);
  } else {
    if (!Refused && !Timed(ClkRose, now, MinHalfNs, "clock high")) refuse();
    ClkFell = static_cast<std::int64_t>(now);
  }
}
