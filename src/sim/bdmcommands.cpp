#include "sim/bdmcommands.h"

#include <algorithm>

#include "sim/bdmpart.h"
#include "sim/commandfields.h"
#include "sim/firmwarecontext.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"

namespace {
std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void PutAddress(std::uint8_t* reply, std::uint32_t address) {
  for (int i = 0; i < 4; ++i)
    reply[BdmAddress + i] = static_cast<std::uint8_t>(address >> (8 * i));
}
constexpr unsigned MeasureUs = 2000;

// What the module samples on BKGD: the byte when the timing is right, bits
// taken at the wrong moments when the part runs at another clock, and the
// pull-up's FFh when nothing answers. The firmware cannot tell them apart;
// the host's register checks do.
std::uint8_t Sampled(const TBdmPart* part, std::uint8_t value) {
  if (part && part->Answers()) return value;
  if (part && part->Awake()) return static_cast<std::uint8_t>((value >> 1) | 0x80);
  return 0xFF;
}
} // namespace

void TBdmCommands::Restart(TFirmwareContext& fw) {
  (void)fw;
  Connected = false;
}

std::uint8_t TBdmCommands::Silence(TFirmwareContext& fw) {
  fw.Clock.Advance(SilenceUs);
  return StatusByte(trDevTimeout);
}

std::uint8_t TBdmCommands::Connect(TFirmwareContext& fw, TBdmPart* part,
                                   const std::uint8_t* request, std::uint8_t* reply) {
  Connected = false;
  if (!std::equal(BdmConnectConstants.begin(), BdmConnectConstants.end(),
                  request + BdmConnectSetup))
    return StatusFrameError;
  TPinModel& pins = fw.Pins;
  // RESET and BKGD held low while the supply comes up: the part leaves
  // reset in special single-chip mode with its BDM active.
  pins.SetP1Code(0);
  pins.SetLogicState(PinP7, LogicLow);
  pins.SetLogicState(PinP6, LogicLow);
  pins.SetSupply(true);
  fw.Clock.AdvanceMs(request[BdmPowerSetup] * 10u);
  fw.Clock.AdvanceMs(request[BdmReset0]);
  fw.Clock.Advance(MeasureUs);
  const std::uint8_t status = pins.CheckBlock(request, reply);
  if (status != StatusOk) return status;
  const bool bkgdLow = pins.LogicState(PinP6) == LogicLow;
  pins.SetLogicState(PinP7, LogicFloat); // reset released
  if (part) part->Reset(pins.SupplyOn(), bkgdLow);
  // BKGD is the module's BDM line from now on.
  pins.SetLogicState(PinP6, LogicFloat);
  fw.Clock.AdvanceMs(request[BdmReset1]);
  WriteMs = request[BdmWriteMs];
  Connected = true;
  return StatusOk;
}

std::uint8_t TBdmCommands::Read(TFirmwareContext& fw, TBdmPart* part, const std::uint8_t* request,
                                std::uint8_t* reply, bool global) {
  const std::uint8_t count = request[BdmCount];
  if (!Connected || count < 1 || count > BdmMaxRead) return StatusFrameError;
  const std::uint32_t address = RequestParam(request);
  fw.Clock.Advance(CommandUs + ByteUs * count);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    const std::uint8_t value = part ? (global ? part->ReadGlobal(at) : part->Read(at)) : 0xFF;
    reply[BdmData + i] = Sampled(part, value);
  }
  reply[BdmCount] = count;
  return StatusOk;
}

std::uint8_t TBdmCommands::Program(TFirmwareContext& fw, TBdmPart* part,
                                   const std::uint8_t* request, std::uint8_t* reply) {
  const std::uint8_t count = request[BdmCount];
  if (!Connected || count < 1 || count > BdmMaxRead) return StatusFrameError;
  if (!part || !part->Answers()) return Silence(fw);
  const std::uint32_t address = RequestParam(request);
  fw.Clock.Advance(CommandUs + ByteUs * count);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    std::uint64_t busy = 0;
    const bool ok = part->ProgramByte(at, request[BdmData + i], WriteMs * 1000ull, busy);
    fw.Clock.Advance(busy);
    if (!ok) {
      PutAddress(reply, at);
      reply[BdmCount] = static_cast<std::uint8_t>(i);
      return StatusByte(trDevWriteError);
    }
  }
  PutAddress(reply, address + count);
  reply[BdmCount] = count;
  return StatusOk;
}

std::uint8_t TBdmCommands::EepromCommand(TFirmwareContext& fw, TBdmPart* part,
                                         const std::uint8_t* request, std::uint8_t* reply,
                                         bool erase) {
  if (!Connected || (!erase && request[BdmCount] != 2)) return StatusFrameError;
  if (!part || !part->Answers()) return Silence(fw);
  const std::uint32_t address = RequestParam(request);
  fw.Clock.Advance(CommandUs + ByteUs * 6);
  std::uint64_t busy = 0;
  // The S12 firmware drives the local map's EEPROM, the S12X one the global.
  const bool s12x = request[0] == (CmdBdmS12XWord & 0xFF) || request[0] == (CmdBdmS12XErase & 0xFF);
  TBdmPart::TCommandResult result = TBdmPart::TCommandResult::AccessError;
  if (s12x == (part->Facts().Kind == TBdmPart::TKind::S12X))
    result = erase ? part->EraseSector(address, busy)
                   : part->ProgramWord(address, request[BdmData], request[BdmData + 1], busy);
  // The firmware polls CCIF until the command completes.
  fw.Clock.Advance(busy);
  if (result != TBdmPart::TCommandResult::Done) {
    PutAddress(reply, address);
    return StatusByte(trDevWriteError);
  }
  return StatusOk;
}

std::uint8_t TBdmCommands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                   std::uint8_t* reply) {
  auto* part = dynamic_cast<TBdmPart*>(fw.Target);
  const std::uint16_t command = Get16(request);
  switch (command) {
  case CmdBdmConnect:
    return Connect(fw, part, request, reply);
  case CmdBdmClock:
    if (!Connected) return StatusFrameError;
    fw.Clock.Advance(CommandUs);
    // The module only sets its timing; a wrong one shows as silence later.
    if (part) part->SetTiming(request + BdmTiming);
    return StatusOk;
  case CmdBdmRead:
    return Read(fw, part, request, reply, false);
  case CmdBdmGlobalRead:
    return Read(fw, part, request, reply, true);
  case CmdBdmWrite: {
    const std::uint8_t count = request[BdmCount];
    if (!Connected || count < 1 || count > BdmMaxRead) return StatusFrameError;
    const std::uint32_t address = RequestParam(request);
    fw.Clock.Advance(CommandUs + ByteUs * count);
    // A part at another timing takes nothing sensible from the bits.
    if (!part || !part->Answers()) return StatusOk;
    for (int i = 0; i < count; ++i)
      part->Write(address + static_cast<std::uint32_t>(i), request[BdmData + i]);
    return StatusOk;
  }
  case CmdBdmReadReg:
  case CmdBdmWriteReg: {
    if (!Connected) return StatusFrameError;
    fw.Clock.Advance(CommandUs);
    const std::uint32_t address = RequestParam(request);
    if (command == CmdBdmWriteReg) {
      if (part && part->Answers()) part->WriteBdmRegister(address, request[BdmData]);
      return StatusOk;
    }
    if (request[BdmCount] != 1) return StatusFrameError;
    reply[BdmData] = Sampled(part, part ? part->ReadBdmRegister(address) : 0xFF);
    reply[BdmCount] = 1;
    return StatusOk;
  }
  case CmdBdmProgram:
    return Program(fw, part, request, reply);
  case CmdBdmS12Word:
  case CmdBdmS12XWord:
    return EepromCommand(fw, part, request, reply, false);
  case CmdBdmS12Erase:
  case CmdBdmS12XErase:
    return EepromCommand(fw, part, request, reply, true);
  default:
    return StatusFrameError;
  }
}
