#include "sim/atmelcommands.h"

#include <algorithm>

#include "link/protocol/serialmemframe.h"
#include "sim/atmelpart.h"
#include "sim/commandfields.h"
#include "sim/firmwarecontext.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"

namespace {
const std::uint8_t StatusWriteError = StatusByte(trDevWriteError);

void PutAddress(std::uint8_t* reply, std::uint32_t address) {
  for (int i = 0; i < 4; ++i)
    reply[FrameAddress + i] = static_cast<std::uint8_t>(address >> (8 * i));
}

bool IsFlashCommand(std::uint16_t command) {
  return command == CmdAtmelReadFlash || command == CmdAtmelWriteFlash ||
         command == CmdAt89ReadFlash || command == CmdAt89WriteFlash;
}
} // namespace

void TAtmelCommands::Restart(TFirmwareContext& fw) {
  (void)fw;
  Settings.Connected = false;
  LoadedCount = 0;
}

std::uint8_t TAtmelCommands::Connect(TFirmwareContext& fw, const std::uint8_t* request,
                                     std::uint8_t* reply) {
  Settings = {};
  Settings.ResetPositive = request[AtmelResetPositive] != 0;
  Settings.Org = request[AtmelOrg];
  Settings.ClockUs = std::max<std::uint32_t>(1, request[AtmelClock]);
  Settings.EepromWriteMs = request[AtmelEepromWrite];
  Settings.FlashWriteMs = request[AtmelFlashWrite];
  LoadedCount = 0;
  TPinModel& pins = fw.Pins;
  pins.SetP1Code(0);
  pins.SetLogicState(PinP2, LogicLow);   // SCK
  pins.SetLogicState(PinP3, LogicFloat); // MISO
  pins.SetLogicState(PinP6, LogicLow);   // MOSI
  // Power comes up with reset asserted, so the part starts in programming mode.
  pins.SetLogicState(PinP7, Settings.ResetPositive ? LogicHigh : LogicLow);
  pins.SetSupply(true);
  fw.Clock.AdvanceMs(request[AtmelPowerSetup] * 10u);
  fw.Clock.AdvanceMs(request[AtmelResetTime]);
  fw.Clock.Advance(MeasureUs);
  const std::uint8_t status = pins.CheckBlock(request, reply);
  if (status != StatusOk) return status;
  Settings.Connected = true;
  return StatusOk;
}

void TAtmelCommands::Shift(TFirmwareContext& fw, const std::uint8_t* in, std::uint8_t* out,
                           int length) {
  fw.Clock.Advance(static_cast<std::uint64_t>(length) * 8 * Settings.ClockUs);
  auto* part = dynamic_cast<TAtmelPart*>(fw.Target);
  if (!part) {
    std::fill(out, out + length, 0x00); // MISO reads low: nobody drives it
    return;
  }
  part->Transfer(in, out, length, fw.Clock.Now());
}

std::uint8_t TAtmelCommands::Query(TFirmwareContext& fw, std::uint8_t b0, std::uint8_t b1,
                                   std::uint8_t b2, std::uint8_t b3) {
  const std::uint8_t in[4] = {b0, b1, b2, b3};
  std::uint8_t out[4];
  Shift(fw, in, out, 4);
  return out[3];
}

std::uint8_t TAtmelCommands::ReadByte(TFirmwareContext& fw, std::uint16_t command,
                                      std::uint32_t a) {
  const auto hi = static_cast<std::uint8_t>(a >> 8), lo = static_cast<std::uint8_t>(a);
  switch (command) {
  case CmdAtmelReadEeprom:
  case CmdAtmelWriteEeprom:
    return Query(fw, 0xA0, hi, lo);
  case CmdAtmelReadFlash:
  case CmdAtmelWriteFlash:
    if (Settings.Org == 16) {
      const std::uint32_t word = a / 2;
      return Query(fw, (a & 1) ? 0x28 : 0x20, static_cast<std::uint8_t>(word >> 8),
                   static_cast<std::uint8_t>(word));
    }
    return Query(fw, 0x20, hi, lo);
  default: {
    // The three-byte set: address bits 12..8 (and A13) in the first byte.
    const bool flash = command == CmdAt89ReadFlash || command == CmdAt89WriteFlash;
    const std::uint8_t op =
        flash ? static_cast<std::uint8_t>(1 | (((a >> 13) & 1) << 2)) : std::uint8_t{5};
    const std::uint8_t in[3] = {static_cast<std::uint8_t>((((a >> 8) & 0x1F) << 3) | op), lo, 0};
    std::uint8_t out[3];
    Shift(fw, in, out, 3);
    return out[2];
  }
  }
}

void TAtmelCommands::WriteByte(TFirmwareContext& fw, std::uint16_t command, std::uint32_t a,
                               std::uint8_t value) {
  const auto hi = static_cast<std::uint8_t>(a >> 8), lo = static_cast<std::uint8_t>(a);
  switch (command) {
  case CmdAtmelWriteEeprom:
    Query(fw, 0xC0, hi, lo, value);
    break;
  case CmdAtmelWriteFlash:
    if (Settings.Org == 16) {
      const std::uint32_t word = a / 2;
      Query(fw, (a & 1) ? 0x48 : 0x40, static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word), value);
    } else {
      Query(fw, 0x40, hi, lo, value);
    }
    break;
  default: {
    const bool flash = command == CmdAt89WriteFlash;
    const std::uint8_t op =
        flash ? static_cast<std::uint8_t>(2 | (((a >> 13) & 1) << 2)) : std::uint8_t{6};
    const std::uint8_t in[3] = {static_cast<std::uint8_t>((((a >> 8) & 0x1F) << 3) | op), lo,
                                value};
    std::uint8_t out[3];
    Shift(fw, in, out, 3);
    break;
  }
  }
}

std::uint8_t TAtmelCommands::Block(TFirmwareContext& fw, std::uint16_t command,
                                   const std::uint8_t* request, std::uint8_t* reply) {
  const std::uint8_t count = request[FrameCount];
  if (count < 1 || count > AtmelMaxBlock) return StatusFrameError;
  const bool flash = IsFlashCommand(command);
  std::uint32_t address = RequestParam(request);
  if (flash && Settings.Org == 16 &&
      (command == CmdAtmelReadFlash || command == CmdAtmelWriteFlash))
    address *= 2; // word addresses
  const bool write = command == CmdAtmelWriteEeprom || command == CmdAtmelWriteFlash ||
                     command == CmdAt89WriteEeprom || command == CmdAt89WriteFlash;
  for (std::uint8_t i = 0; i < count; ++i) {
    const std::uint32_t at = address + i;
    if (!write) {
      reply[FrameData + i] = ReadByte(fw, command, at);
      continue;
    }
    const std::uint8_t value = request[FrameData + i];
    // Erased flash already holds FFh; the EEPROM erases a byte as it writes it.
    if (flash && value == 0xFF) continue;
    WriteByte(fw, command, at, value);
    fw.Clock.AdvanceMs(flash ? Settings.FlashWriteMs : Settings.EepromWriteMs);
    if (ReadByte(fw, command, at) != value) {
      PutAddress(reply, at + 1);
      reply[FrameCount] = i;
      return StatusWriteError;
    }
  }
  PutAddress(reply, address + count);
  reply[FrameCount] = count;
  CountFault.Apply(reply);
  return StatusOk;
}

std::uint8_t TAtmelCommands::LoadPage(TFirmwareContext& fw, const std::uint8_t* request,
                                      std::uint8_t* reply) {
  const std::uint8_t count = request[FrameCount];
  if (count < 1 || count > AtmelMaxBlock) return StatusFrameError;
  const std::uint32_t word = RequestParam(request);
  for (std::uint8_t i = 0; i < count; ++i) {
    const std::uint32_t at = word + i / 2u;
    const std::uint8_t value = request[FrameData + i];
    Query(fw, (i & 1) ? 0x48 : 0x40, static_cast<std::uint8_t>(at >> 8),
          static_cast<std::uint8_t>(at), value);
    if (LoadedCount < Loaded.size()) Loaded[LoadedCount++] = {2 * word + i, value};
  }
  reply[FrameCount] = count;
  CountFault.Apply(reply);
  return StatusOk;
}

std::uint8_t TAtmelCommands::WritePage(TFirmwareContext& fw, const std::uint8_t* request,
                                       std::uint8_t* reply) {
  const std::uint32_t word = RequestParam(request);
  Query(fw, 0x4C, static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word), 0);
  fw.Clock.AdvanceMs(Settings.FlashWriteMs);
  const std::size_t loaded = LoadedCount;
  LoadedCount = 0;
  for (std::size_t i = 0; i < loaded; ++i) {
    const TLoaded& b = Loaded[i];
    if (b.Value == 0xFF) continue;
    if (ReadByte(fw, CmdAtmelReadFlash, b.Address) != b.Value) {
      PutAddress(reply, b.Address + 1);
      return StatusWriteError;
    }
  }
  return StatusOk;
}

std::uint8_t TAtmelCommands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                     std::uint8_t* reply) {
  const std::uint16_t command = static_cast<std::uint16_t>(request[0] | (request[1] << 8));
  if (command == CmdAtmelConnect) return Connect(fw, request, reply);
  if (!Settings.Connected || !fw.Pins.SupplyOn()) return StatusFrameError;
  switch (command) {
  case CmdAtmelEnable: {
    const std::uint8_t in[4] = {0xAC, 0x53, 0x00, 0x00};
    std::uint8_t out[4];
    Shift(fw, in, out, 4);
    reply[AtmelEnableEcho3] = out[2];
    reply[AtmelEnableEcho4] = out[3];
    if (!Settings.ResetPositive && out[2] != AtmelAvrEcho) {
      // Out of step: a positive reset pulse before the next try.
      fw.Pins.SetLogicState(PinP7, LogicHigh);
      fw.Clock.Advance(100);
      fw.Pins.SetLogicState(PinP7, LogicLow);
      fw.Clock.AdvanceMs(20);
    }
    return StatusOk;
  }
  case CmdAtmelInstruction: {
    const std::uint8_t length = request[AtmelInstructionLength];
    if (length != 3 && length != 4) return StatusFrameError;
    std::uint8_t out[4];
    Shift(fw, request + AtmelInstruction, out, length);
    return StatusOk;
  }
  case CmdAtmelQuery:
    reply[AtmelAnswer] = Query(fw, request[AtmelInstruction], request[AtmelInstruction + 1],
                               request[AtmelInstruction + 2]);
    return StatusOk;
  case CmdAtmelShort: {
    const std::uint8_t in[3] = {request[AtmelInstruction], request[AtmelInstruction + 1], 0};
    std::uint8_t out[3];
    Shift(fw, in, out, 3);
    return StatusOk;
  }
  case CmdAtmelLoadPage:
    return LoadPage(fw, request, reply);
  case CmdAtmelWritePage:
    return WritePage(fw, request, reply);
  case CmdAtmelReadEeprom:
  case CmdAtmelReadFlash:
  case CmdAtmelWriteEeprom:
  case CmdAt89ReadEeprom:
  case CmdAt89WriteEeprom:
  case CmdAt89ReadFlash:
  case CmdAtmelWriteFlash:
  case CmdAt89WriteFlash:
    return Block(fw, command, request, reply);
  default:
    return StatusFrameError;
  }
}
