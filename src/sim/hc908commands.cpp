#include "sim/hc908commands.h"

#include <algorithm>

#include "link/protocol/seriallink.h"
#include "sim/commandfields.h"
#include "sim/firmwarecontext.h"
#include "sim/hc908part.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"

namespace {
std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
double LinkRate(const TFirmwareContext& fw) {
  return SerialRateOfDivider(fw.SerialLink.Divider);
}
// Time of `bytes` characters at `rate`, each echoed by the monitor.
std::uint64_t EchoedUs(double rate, int bytes) {
  return CharsUs(rate, 2 * bytes);
}
void PutAddress(std::uint8_t* reply, std::uint32_t address) {
  Put32(reply + Hc908Address, address);
}
constexpr unsigned MeasureUs = 2000;
} // namespace

void THc908Commands::Restart(TFirmwareContext& fw) {
  (void)fw;
  Connected = false;
}

std::uint8_t THc908Commands::Silence(TFirmwareContext& fw) {
  fw.Clock.Advance(SilenceUs);
  return StatusByte(trDevTimeout);
}

bool THc908Commands::Hears(const TFirmwareContext& fw, const THc908Part* part) const {
  return Connected && part && part->InMonitor() && part->RateMatches(LinkRate(fw));
}

std::uint8_t THc908Commands::Connect(TFirmwareContext& fw, THc908Part* part,
                                     const std::uint8_t* request, std::uint8_t* reply) {
  Connected = false;
  TPinModel& pins = fw.Pins;
  // Reset low, IRQ at the monitor voltage, PTC0 high and PTC1 low select
  // the monitor, PTC3 high divides the clock by two.
  pins.SetLogicState(PinP7, LogicLow);
  pins.SetP1Code(15); // 8 V
  pins.SetLogicState(PinP6, LogicHigh);
  pins.SetLogicState(PinP8, LogicLow);
  pins.SetLogicState(PinP3, LogicHigh);
  pins.SetSupply(true);
  fw.Clock.AdvanceMs(request[Hc908PowerSetup]);
  fw.Clock.AdvanceMs(request[Hc908Reset0]);
  fw.Clock.Advance(MeasureUs);
  const std::uint8_t status = pins.CheckBlock(request, reply);
  if (status != StatusOk) return status;
  pins.SetLogicState(PinP7, LogicFloat);
  fw.Clock.AdvanceMs(request[Hc908Reset1]);
  if (!part || !part->EnterMonitor(pins.Volts(PinP1), pins.SupplyOn())) return Silence(fw);
  Connected = true;
  if (request[Hc908UseSecurity] == 0) {
    part->Unlock(nullptr);
    return StatusOk;
  }
  // The monitor echoes each security byte; at a rate it does not take the
  // echo is garbage and the code it heard is not the one sent.
  fw.Clock.Advance(EchoedUs(LinkRate(fw), Hc908SecurityLength));
  if (!part->RateMatches(LinkRate(fw))) {
    std::uint8_t garbage[Hc908SecurityLength];
    std::fill_n(garbage, Hc908SecurityLength, std::uint8_t{0xFE});
    part->Unlock(garbage);
    return StatusByte(trEchoError);
  }
  if (!part->Unlock(request + Hc908Security)) return StatusByte(trProtectionViolationError);
  return StatusOk;
}

std::uint8_t THc908Commands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                     std::uint8_t* reply) {
  auto* part = dynamic_cast<THc908Part*>(fw.Target);
  const std::uint16_t command = Get16(request);
  if (command == CmdHc908Connect) return Connect(fw, part, request, reply);
  if (!Connected) return StatusFrameError;
  const std::uint32_t address = RequestParam(request);
  const double rate = LinkRate(fw);
  // The monitor flags a failed security check in RAM; the module looks at
  // it before it touches the memory of a locked part.
  if (command != CmdHc908BaudProbe && Hears(fw, part) && !part->Unlocked()) {
    fw.Clock.Advance(EchoedUs(rate, 4));
    return StatusByte(trProtectionViolationError);
  }
  switch (command) {
  case CmdHc908BaudProbe: {
    fw.Clock.Advance(EchoedUs(rate, 7));
    if (!std::equal(std::begin(Hc908Probe), std::end(Hc908Probe), request + Hc908Data))
      return StatusFrameError;
    return Hears(fw, part) ? StatusOk : Silence(fw);
  }
  case CmdHc908Read: {
    const std::uint8_t count = request[Hc908Count];
    if (count < 1 || count > Hc908MaxRead) return StatusFrameError;
    if (!Hears(fw, part)) return Silence(fw);
    fw.Clock.Advance(EchoedUs(rate, 4 + count));
    for (int i = 0; i < count; ++i)
      reply[Hc908Data + i] = part->Read(address + static_cast<std::uint32_t>(i));
    reply[Hc908Count] = count;
    return StatusOk;
  }
  case CmdHc908WriteRegister:
    if (request[Hc908Count] != 1) return StatusFrameError;
    if (!Hears(fw, part)) return Silence(fw);
    fw.Clock.Advance(EchoedUs(rate, 4));
    part->WriteRegister(address, request[Hc908Data]);
    return StatusOk;
  case CmdHc908ProgramEeprom: {
    if (request[Hc908Count] != 1) return StatusFrameError;
    if (!Hears(fw, part)) return Silence(fw);
    std::uint64_t busy = 0;
    part->ProgramEeprom(address, request[Hc908Data], Get16(request + Hc908ControlReg),
                        request[Hc908WriteMs], busy);
    fw.Clock.Advance(EchoedUs(rate, 16) + busy);
    return StatusOk;
  }
  case CmdHc908FlashProgram: {
    const int count = request[Hc908Count];
    if (count < 1 || count > Hc908FlashPage) return StatusFrameError;
    if (!Hears(fw, part)) return Silence(fw);
    std::uint64_t busy = 0;
    std::uint32_t failed = address;
    const bool ok =
        part->ProgramFlash(address, request + Hc908Data, count, Get16(request + Hc908FlashControl),
                           Get16(request + Hc908FlashProtect), failed, busy);
    fw.Clock.Advance(EchoedUs(rate, 24 + count) + busy);
    if (!ok) {
      PutAddress(reply, failed);
      return StatusByte(trDevWriteError);
    }
    PutAddress(reply, address + static_cast<std::uint32_t>(count));
    reply[Hc908Count] = static_cast<std::uint8_t>(count);
    return StatusOk;
  }
  case CmdHc908FlashErase: {
    if (!Hears(fw, part)) return Silence(fw);
    std::uint64_t busy = 0;
    const bool ok =
        part->EraseFlash(address, request[Hc908EraseMass] != 0, Get16(request + Hc908FlashControl),
                         Get16(request + Hc908FlashProtect), busy);
    fw.Clock.Advance(EchoedUs(rate, 24) + busy);
    if (!ok) {
      PutAddress(reply, address);
      return StatusByte(trProtectionViolationError);
    }
    return StatusOk;
  }
  default:
    return StatusFrameError;
  }
}
