#include "sim/i2ceeprom.h"

#include <algorithm>
#include <limits>
#include <string>

#include "link/protocol/i2ccmds.h"
#include "sim/commandfields.h"
#include "sim/countfault.h"
#include "sim/phasetiming.h"
#include "sim/pinmodel.h"
#include "sim/sermemfirmware.h"
#include "sim/simclock.h"
#include "sim/socketentry.h"
#include "sim/virtualsocket.h"

TI2CEeprom::TTraits TI2CEeprom::TraitsFor(std::uint32_t capacity, std::uint8_t addressBits,
                                          std::uint8_t pin7, std::uint8_t slave,
                                          const std::string& name) {
  TTraits t;
  t.Capacity = std::max<std::uint32_t>(capacity, 1);
  t.Slave = slave;
  const std::uint8_t mode = I2CPin7Mode(pin7);
  t.Pin7 = mode == I2CPin7ProgrammingTime ? TPin7Kind::ProgrammingTime
           : mode == I2CPin7None          ? TPin7Kind::None
                                          : TPin7Kind::WriteProtect;
  if (addressBits == 4) {
    t.Variant = TI2CVariant::X24C00;
    t.PageSize = 1;
  } else if (addressBits == 0) {
    t.Variant = TI2CVariant::X24C01;
    t.PageSize = 4;
  } else {
    t.AddressBytes = addressBits > 8 ? 2 : 1;
    const std::uint32_t c = t.Capacity;
    t.PageSize = c <= 256 ? 8 : c <= 2048 ? 16 : c <= 8192 ? 32 : c <= 32768 ? 64 : 128;
    if (name == "PCF8594" || name == "PCF8598") t.PageSize = 8;
  }
  return t;
}

TI2CEeprom::TI2CEeprom(const TTraits& traits) : Memory(traits.Capacity, 0xFF), Traits(traits) {
  Traits.PageSize = std::clamp<std::uint32_t>(Traits.PageSize, 1, 256);
}

TTargetDrive TI2CEeprom::Drive(int pin) const {
  if (pin == PinP6 && Supply && (Faults.StuckSda || SdaLow)) return TTargetDrive::Low;
  // The strap is a pull-up: the module driving P8 overrides it.
  if (pin == PinP8 && Faults.WpHigh && Pin7Released) return TTargetDrive::High;
  return TTargetDrive::None;
}

std::uint64_t TI2CEeprom::Now() const {
  return Clock ? Clock->Now() : 0;
}

void TI2CEeprom::Drop() {
  Phase = TPhase::Idle;
  Bit = TBit::Ignore;
  SdaLow = false;
  AnyDirty = false;
}

bool TI2CEeprom::Timed(std::int64_t since, std::uint32_t minNs, const char* what) {
  if (PhaseLongEnough(Trace, since, Now(), minNs, what)) return true;
  Drop();
  return false;
}

void TI2CEeprom::PinsChanged(const TPinModel& pins) {
  const bool was = Supply;
  Supply = pins.SupplyOn();
  Pin7Released = pins.LogicState(PinP8) == LogicFloat;
  Pin7High = pins.High(PinP8);
  if (!Supply) {
    // Power lost: a transaction in progress is gone.
    if (was) Drop();
    return;
  }
  const bool scl = pins.High(PinP2);
  const bool sda = pins.High(PinP6);
  if (!was) {
    Drop();
    Scl = scl;
    Sda = sda;
    SclRose = SclFell = StartAt = StopAt = Never;
    return;
  }
  const std::uint64_t now = Now();
  if (scl != Scl) {
    Scl = scl;
    if (scl) {
      OnRise(sda, now);
      SclRose = static_cast<std::int64_t>(now);
    } else {
      OnFall();
      SclFell = static_cast<std::int64_t>(now);
    }
    // What we drive after the edge is no condition on the bus.
    Sda = pins.High(PinP6);
    return;
  }
  if (sda == Sda) return;
  Sda = sda;
  if (!scl) return;
  if (sda)
    OnStop(now);
  else
    OnStart(now);
}

void TI2CEeprom::OnStart(std::uint64_t now) {
  // A START during a bus phase too short is no START to the part.
  if (!Timed(SclRose, Traits.Timing.StartSetupNs, "START set-up")) return;
  if (StopAt > SclRose && !Timed(StopAt, Traits.Timing.BusFreeNs, "bus free time")) return;
  // A START in the middle of a write aborts it, as on the real parts.
  Dirty.fill(false);
  AnyDirty = false;
  SdaLow = false;
  Phase = TPhase::Control;
  Bit = TBit::Receive;
  BitCount = 0;
  Shift = 0;
  StartAt = static_cast<std::int64_t>(now);
  ClockedSinceStart = false;
}

void TI2CEeprom::OnStop(std::uint64_t now) {
  const bool timed = Timed(SclRose, Traits.Timing.StopSetupNs, "STOP set-up");
  StopAt = static_cast<std::int64_t>(now);
  if (timed && Phase == TPhase::Data && AnyDirty) {
    ++WriteCycles;
    BusyUntil =
        Faults.StaysBusy ? std::numeric_limits<std::uint64_t>::max() : now + Traits.WriteCycleUs;
    if (!WriteProtected() && !Faults.WritesDoNotStick)
      for (std::uint32_t i = 0; i < Traits.PageSize; ++i)
        if (Dirty[i]) Memory[(PageBase + i) % Traits.Capacity] = Page[i];
  }
  Drop();
}

void TI2CEeprom::OnRise(bool sda, std::uint64_t now) {
  if (Bit == TBit::Ignore) return;
  if (!Timed(SclFell, Traits.Timing.LowNs, "SCL low")) return;
  switch (Bit) {
  case TBit::Receive:
    Shift = static_cast<std::uint8_t>((Shift << 1) | (sda ? 1 : 0));
    if (++BitCount == 8) Acked = Received(Shift, now);
    break;
  case TBit::AckIn:
    MasterAck = !sda;
    break;
  default:
    break;
  }
}

void TI2CEeprom::OnFall() {
  if (Bit == TBit::Ignore) return;
  if (!Timed(SclRose, Traits.Timing.HighNs, "SCL high")) return;
  if (!ClockedSinceStart) {
    ClockedSinceStart = true;
    if (!Timed(StartAt, Traits.Timing.StartHoldNs, "START hold")) return;
  }
  switch (Bit) {
  case TBit::Receive:
    if (BitCount == 8) {
      Bit = TBit::AckOut;
      SdaLow = Acked;
    }
    break;
  case TBit::AckOut:
    SdaLow = false;
    BitCount = 0;
    Shift = 0;
    if (!Acked) {
      Bit = TBit::Ignore;
    } else if (Phase == TPhase::Reading) {
      Bit = TBit::Send;
      Shift = NextReadByte();
      SdaLow = !(Shift & 0x80);
    } else {
      Bit = TBit::Receive;
    }
    break;
  case TBit::Send:
    if (++BitCount == 8) {
      SdaLow = false; // the master's acknowledge
      Bit = TBit::AckIn;
    } else {
      SdaLow = !(Shift & (0x80 >> BitCount));
    }
    break;
  case TBit::AckIn:
    if (MasterAck) {
      Bit = TBit::Send;
      BitCount = 0;
      Shift = NextReadByte();
      SdaLow = !(Shift & 0x80);
    } else {
      // No acknowledge: the master ends the read with STOP.
      Bit = TBit::Ignore;
    }
    break;
  case TBit::Ignore:
    break;
  }
}

bool TI2CEeprom::WriteProtected() const {
  if (Traits.Pin7 == TPin7Kind::WriteProtect) return Pin7High || Faults.WpHigh;
  // The PCF85xx parts time their programming from pin 7 tied high.
  if (Traits.Pin7 == TPin7Kind::ProgrammingTime) return !Pin7High;
  return false;
}

void TI2CEeprom::BeginWrite() {
  PageBase = Pointer - Pointer % Traits.PageSize;
  Dirty.fill(false);
  AnyDirty = false;
  Phase = TPhase::Data;
}

bool TI2CEeprom::Received(std::uint8_t value, std::uint64_t nowUs) {
  if (Faults.NoAck) return false;
  const std::uint32_t mask = Traits.Capacity - 1;
  switch (Phase) {
  case TPhase::Idle:
  case TPhase::Reading:
    return false;
  case TPhase::Control:
    if (Busy(nowUs)) {
      Phase = TPhase::Idle;
      return false;
    }
    if (Traits.Variant != TI2CVariant::Standard) {
      Pointer = (value >> 1) % Traits.Capacity;
      if (value & 1)
        Phase = TPhase::Reading;
      else
        BeginWrite();
      return true;
    } else {
      if ((value & 0xF0) != (Traits.Slave & 0xF0)) {
        Phase = TPhase::Idle;
        return false;
      }
      // Chip address pins are tied low by the module; the 24C04..24C16 use
      // those bits as the block number instead.
      const std::uint32_t bits = (value >> 1) & 7;
      std::uint32_t blockMask = 0;
      if (Traits.AddressBytes == 1 && Traits.Capacity > 256)
        blockMask = std::min<std::uint32_t>(Traits.Capacity / 256 - 1, 7);
      if (bits & ~blockMask) {
        Phase = TPhase::Idle;
        return false;
      }
      if (value & 1) {
        Phase = TPhase::Reading;
      } else {
        Pointer = (bits & blockMask) << 8;
        Phase = Traits.AddressBytes == 2 ? TPhase::AddressHigh : TPhase::AddressLow;
      }
      return true;
    }
  case TPhase::AddressHigh:
    Pointer = (static_cast<std::uint32_t>(value) << 8) & mask;
    Phase = TPhase::AddressLow;
    return true;
  case TPhase::AddressLow:
    Pointer = ((Pointer & ~0xFFu) | value) % Traits.Capacity;
    BeginWrite();
    return true;
  case TPhase::Data: {
    const std::uint32_t at = Pointer - PageBase;
    Page[at] = value;
    Dirty[at] = true;
    AnyDirty = true;
    // The page buffer's address wraps inside the page.
    Pointer = PageBase + (at + 1) % Traits.PageSize;
    return true;
  }
  }
  return false;
}

std::uint8_t TI2CEeprom::NextReadByte() {
  const std::uint8_t value = Memory[Pointer % Traits.Capacity];
  Pointer = (Pointer + 1) % Traits.Capacity;
  return value;
}

void RegisterI2CSocketParts() {
  auto factory = [](const TSocketPartDesc& partDesc) {
    auto part = std::make_shared<TI2CEeprom>(TI2CEeprom::TraitsFor(
        partDesc.Capacity, partDesc.AddressBits, partDesc.Pin7, partDesc.Slave, partDesc.Name));
    TSocketEntry entry;
    SocketContents(entry, part);
    auto group = std::make_shared<TSerialMemFirmware>();
    entry.Groups.push_back({I2CGroup, group});
    entry.Fault = [part, group](const std::string& name, std::string& error) {
      TI2CFaults& f = part->Faults;
      if (name == "noack")
        f.NoAck = true;
      else if (name == "sda-low")
        f.StuckSda = true;
      else if (name == "wp-high")
        f.WpHigh = true;
      else if (name == "nostick")
        f.WritesDoNotStick = true;
      else if (name == "busy")
        f.StaysBusy = true;
      else
        switch (ParseCountFault(name, group->ReplyFault.Count, error)) {
        case TCountFault::Ok:
          break;
        case TCountFault::NotCount:
        case TCountFault::Bad:
          return false;
        }
      return true;
    };
    return entry;
  };
  const char* help = "I2C parts: noack, sda-low, wp-high, nostick (writes do not stick), "
                     "busy (stays busy), count=N (block replies carry the count N)";
  for (const char* code : {"i2cn", "i2c0", "i2c1"})
    RegisterSocketPart(code, factory, help);
}
