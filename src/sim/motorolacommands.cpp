#include "sim/motorolacommands.h"

#include <algorithm>
#include <cmath>

#include "link/protocol/blockframe.h"
#include "sim/commandfields.h"
#include "sim/firmwarecontext.h"
#include "sim/motorolapart.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"

namespace {
std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr unsigned MeasureUs = 2000;
constexpr double ProbeTolerance = 0.06;
} // namespace

void TMotorolaCommands::Restart(TFirmwareContext& fw) {
  (void)fw;
  Connected = false;
  TalkerLinkRate = 0;
}

double TMotorolaCommands::LinkRate(const TFirmwareContext& fw) const {
  if (TalkerLinkRate > 0) return TalkerLinkRate;
  return SerialRateOfDivider(fw.SerialLink.Divider);
}

std::uint8_t TMotorolaCommands::Silence(TFirmwareContext& fw) {
  fw.Clock.Advance(SilenceUs);
  return StatusByte(trDevTimeout);
}

std::uint8_t TMotorolaCommands::Connect(TFirmwareContext& fw, TMotorolaPart* part,
                                        const std::uint8_t* request, std::uint8_t* reply,
                                        bool hc11) {
  Connected = false;
  TalkerLinkRate = 0;
  TPinModel& pins = fw.Pins;
  // Reset held low while the mode pins are set: IRQ at the boot voltage on
  // the HC05, MODA (P8) and MODB (P6) low on the HC11.
  pins.SetLogicState(PinP7, LogicLow);
  if (hc11) {
    pins.SetP1Code(0); // off
    pins.SetLogicState(PinP6, LogicLow);
    pins.SetLogicState(PinP8, LogicLow);
  } else {
    pins.SetP1Code(11); // 9 V
  }
  pins.SetSupply(true);
  fw.Clock.AdvanceMs(request[MotPowerSetup] * 10u);
  fw.Clock.AdvanceMs(request[MotReset0]);
  fw.Clock.Advance(MeasureUs);
  const std::uint8_t status = pins.CheckBlock(request, reply);
  if (status != StatusOk) return status;
  pins.SetLogicState(PinP7, LogicFloat); // reset released
  fw.Clock.AdvanceMs(request[MotReset1]);
  if (part) part->EnterBoot(pins.Volts(PinP1), pins.SupplyOn());
  Connected = true;
  return StatusOk;
}

std::uint8_t TMotorolaCommands::StartTalker(TFirmwareContext& fw, TMotorolaPart* part,
                                            const std::uint8_t* request, std::uint8_t* reply,
                                            std::uint16_t command) {
  if (!Connected) return StatusFrameError;
  const int length = request[MotTalkerLength] == 0 ? 256 : request[MotTalkerLength];
  const std::uint8_t* talker = fw.Ram + TalkerRamAddress;
  if (!part || !part->InBoot()) return Silence(fw);
  if (command == CmdMotStartTalkerHC11 && part->Faults.Secured) {
    fw.Clock.Advance(MeasureUs);
    return StatusByte(trTHC11Secured);
  }
  // The boot ROM takes the talker at its own rate and echoes each byte.
  const double rate = SerialRateOfDivider(fw.SerialLink.Divider);
  bool runs = false;
  if (!part->LoadTalker(talker, length, rate, runs)) return Silence(fw);
  fw.Clock.Advance(2 * CharsUs(rate, length));
  if (command == CmdMotStartTalkerHC11) {
    // The talker switches the SCI to its own rate; the module follows with d.
    const double talkerRate = SerialRateOfDivider(Get16(request + MotDivider));
    if (!runs || !SerialRateMatches(talkerRate, part->TalkerRate())) {
      part->StopTalker();
      return Silence(fw);
    }
    TalkerLinkRate = talkerRate;
    return StatusOk;
  }
  if (command == CmdMotStartTalkerE) {
    // The E-branch talker greets with AAh; a foreign one says nothing.
    if (runs && !part->Faults.NoAA) reply[MotTalkerAnswer] = MotTalkerAnswerByte;
    return StatusOk;
  }
  return StatusOk;
}

std::uint8_t TMotorolaCommands::Probe(TFirmwareContext& fw, TMotorolaPart* part,
                                      const std::uint8_t* request, std::uint8_t* reply) {
  if (!Connected) return StatusFrameError;
  const double rate = SerialRateOfDivider(Get16(request + MotDivider));
  fw.Clock.Advance(CharsUs(rate, 2) + MeasureUs);
  reply[MotProbeAnswer] = 1;
  // The boot ROM takes a break at a rate near its own: a wider margin than
  // for data.
  if (!part || !part->InBoot() || std::fabs(rate / part->BootRate() - 1.0) > ProbeTolerance)
    return StatusOk;
  // The chip answers the break; the module times one bit of its answer.
  const double bitNs = 1e9 / part->BootRate();
  const auto c = part->Faults.MeasureZero
                     ? 0u
                     : static_cast<std::uint32_t>(std::lround(bitNs / MotMeasureUnitNs));
  reply[MotProbeAnswer] = 0;
  Put32(reply + MotProbeMeasure, c);
  return StatusOk;
}

std::uint8_t TMotorolaCommands::Block(TFirmwareContext& fw, TMotorolaPart* part,
                                      const std::uint8_t* request, std::uint8_t* reply,
                                      bool write) {
  const std::uint8_t count = TBlockFrame::Count(request);
  if (!Connected || count < 1 || count > MotMaxRead) return StatusFrameError;
  if (!part || !part->TalkerRuns() || (write && !part->WriteTalker())) return Silence(fw);
  // The talker answers only at the rate it runs at.
  const double wanted = TalkerLinkRate > 0 ? part->TalkerRate() : part->BootRate();
  if (!SerialRateMatches(LinkRate(fw), wanted)) return Silence(fw);
  const std::uint32_t address = TBlockFrame::Address(request);
  fw.Clock.Advance(CharsUs(LinkRate(fw), 4 + 2 * count));
  if (!write) {
    for (int i = 0; i < count; ++i)
      TBlockFrame::Data(reply)[i] = part->Read(address + static_cast<std::uint32_t>(i));
    TBlockFrame::SetCount(reply, count);
    return StatusOk;
  }
  for (int i = 0; i < count; ++i) {
    std::uint64_t busy = 0;
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    const bool ok = part->Write(at, TBlockFrame::Data(request)[i], busy);
    fw.Clock.Advance(busy);
    if (!ok) {
      TBlockFrame::SetAddress(reply, at);
      TBlockFrame::SetCount(reply, static_cast<std::uint8_t>(i));
      return StatusByte(trDevWriteError);
    }
  }
  TBlockFrame::SetAddress(reply, address + count);
  TBlockFrame::SetCount(reply, count);
  return StatusOk;
}

std::uint8_t TMotorolaCommands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                        std::uint8_t* reply) {
  auto* part = dynamic_cast<TMotorolaPart*>(fw.Target);
  switch (Get16(request)) {
  case CmdMotConnect:
    return Connect(fw, part, request, reply, false);
  case CmdMotConnectHC11:
    return Connect(fw, part, request, reply, true);
  case CmdMotStartTalker:
  case CmdMotStartTalkerE:
  case CmdMotStartTalkerHC11:
    return StartTalker(fw, part, request, reply, Get16(request));
  case CmdMotBaudProbe:
    return Probe(fw, part, request, reply);
  case CmdMotRead:
    return Block(fw, part, request, reply, false);
  case CmdMotWrite:
    return Block(fw, part, request, reply, true);
  default:
    return StatusFrameError;
  }
}
