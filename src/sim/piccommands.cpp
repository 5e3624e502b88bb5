#include "sim/piccommands.h"

#include <algorithm>
#include <memory>

#include "sim/commandfields.h"
#include "sim/firmwarecontext.h"
#include "sim/picpart.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"
#include "sim/virtualsocket.h"

namespace {
constexpr std::uint8_t Vpp13V = 1; // P1 code of 13 V
// Vpp must sit inside the programming window for the part to listen.
bool VppInWindow(const TPinModel& pins) {
  const double v = pins.Volts(PinP1);
  return v >= PICVppLow && v <= PICVppHigh;
}
void PutOffset(std::uint8_t* reply, std::uint32_t offset) {
  for (int i = 0; i < 4; ++i)
    reply[PICFrameOffset + i] = static_cast<std::uint8_t>(offset >> (8 * i));
}
} // namespace

void TPICCommands::Restart(TFirmwareContext& fw) {
  (void)fw;
  Connected = false;
}

std::uint8_t TPICCommands::Enter(TFirmwareContext& fw, const std::uint8_t* request,
                                 std::uint8_t* reply) {
  Connected = false;
  WriteMs = std::max<std::uint8_t>(request[PICEnterWriteMs], 1);
  EraseMs = std::max<std::uint8_t>(request[PICEnterEraseMs], 1);
  TPinModel& pins = fw.Pins;
  // Supply first with clock and data low, then MCLR raised to Vpp.
  pins.SetLogicState(PinP2, LogicLow);
  pins.SetLogicState(PinP6, LogicLow);
  pins.SetSupply(true);
  fw.Clock.AdvanceMs(request[PICEnterPowerSetup] * 10u);
  pins.SetP1Code(Vpp13V);
  fw.Clock.Advance(100);
  const std::uint8_t status = pins.CheckBlock(request, reply);
  if (status != StatusOk) return status;
  if (auto* part = dynamic_cast<TPICPart*>(fw.Target)) part->Enter();
  Connected = true;
  return StatusOk;
}

std::uint8_t TPICCommands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                   std::uint8_t* reply) {
  const std::uint16_t command = static_cast<std::uint16_t>(request[0] | (request[1] << 8));
  if (command == CmdPICEnter) return Enter(fw, request, reply);
  if (!Connected || !fw.Pins.SupplyOn() || fw.Pins.P1Code() == 0) return StatusFrameError;
  auto* part = dynamic_cast<TPICPart*>(fw.Target);
  const bool listening = part && VppInWindow(fw.Pins);
  const std::uint8_t count = request[PICFrameCount];
  switch (command) {
  case CmdPICIncrement:
    if (count < 1 || count > PICMaxIncrement) return StatusFrameError;
    for (int i = 0; i < count && listening; ++i)
      part->Increment();
    fw.Clock.Advance(count * 20u);
    return StatusOk;
  case CmdPICLoadConfig:
    if (listening) part->LoadConfiguration();
    return StatusOk;
  case CmdPICReadProgram:
  case CmdPICReadEeprom: {
    if (count < 1 || count > PICMaxBlock) return StatusFrameError;
    const bool eeprom = command == CmdPICReadEeprom;
    for (int i = 0; i < count; i += 2) {
      std::uint16_t word = 0;
      if (listening) word = eeprom ? part->ReadData() : part->ReadWord();
      reply[PICFrameData + i] = static_cast<std::uint8_t>(word);
      if (i + 1 < count) reply[PICFrameData + i + 1] = static_cast<std::uint8_t>(word >> 8);
      if (listening) part->Increment();
    }
    fw.Clock.Advance(count * 40u);
    reply[PICFrameCount] = count;
    return StatusOk;
  }
  case CmdPICWriteProgram:
  case CmdPICWriteProgramAlg3:
  case CmdPICWriteProgramAlg4:
  case CmdPICWriteEeprom:
  case CmdPICWriteEepromAlg3: {
    if (count < 1 || count > PICMaxBlock) return StatusFrameError;
    const bool eeprom = command == CmdPICWriteEeprom || command == CmdPICWriteEepromAlg3;
    const std::uint32_t offset = RequestParam(request);
    for (int i = 0; i < count; i += 2) {
      const std::uint8_t low = request[PICFrameData + i];
      const std::uint8_t high = i + 1 < count ? request[PICFrameData + i + 1] : 0;
      bool ok = false;
      if (listening) {
        std::uint16_t expected = 0, read = 0;
        if (eeprom) {
          part->WriteData(low);
          expected = low;
          read = part->ReadData();
        } else {
          expected = static_cast<std::uint16_t>((low | (high << 8)) & part->WordMask());
          part->WriteWord(expected);
          read = part->ReadWord();
        }
        ok = read == expected;
      }
      fw.Clock.AdvanceMs(WriteMs);
      if (!ok) {
        PutOffset(reply, offset + static_cast<std::uint32_t>(i) + 1);
        reply[PICFrameCount] = static_cast<std::uint8_t>(i);
        return StatusByte(trDevWriteError);
      }
      part->Increment();
    }
    PutOffset(reply, offset + count);
    reply[PICFrameCount] = count;
    return StatusOk;
  }
  case CmdPICEraseProgram:
  case CmdPICEraseAll:
  case CmdPICEraseDisableCP:
  case CmdPICEraseChip:
  case CmdPICEraseChipRow:
  case CmdPICEraseEndProg:
    if (listening) part->BulkErase(command != CmdPICEraseProgram);
    fw.Clock.AdvanceMs(EraseMs);
    return StatusOk;
  default:
    return StatusFrameError;
  }
}

void RegisterPICSocketParts() {
  auto factory = [](const TSocketPartDesc& partDesc) {
    TSocketEntry entry;
    TPICPart::TTraits traits;
    if (!TPICPart::TraitsFor(partDesc.Name, traits)) return entry;
    auto part = std::make_shared<TPICPart>(traits);
    entry.Part = part;
    entry.Dump = [part] { return part->Dump(); };
    entry.Load = [part](const std::vector<std::uint8_t>& image) { part->Load(image); };
    entry.Groups.push_back({TPICCommands::Group, std::make_shared<TPICCommands>()});
    entry.Fault = [part](const std::string& name, std::string& error) {
      (void)error;
      if (name == "noanswer")
        part->Absent = true;
      else if (name == "nostick")
        part->StuckWord = 0x10; // program word 10h keeps its value
      else if (name == "protected")
        part->Image[static_cast<std::size_t>(part->ConfigWord())] &=
            static_cast<std::uint16_t>(~(part->Facts().CpMask | part->Facts().CpdMask));
      else
        return false;
      return true;
    };
    return entry;
  };
  const char* help = "PIC parts: noanswer, nostick (program word 10h does not program), "
                     "protected (code protection set)";
  for (const char* code : {"p16f", "p12f"})
    RegisterSocketPart(code, factory, help);
}
