#include "families/pic16f84.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "devices/configreg.h"
#include "devices/taskexec.h"
#include "editor/delphifmt.h"
#include "editor/xhexedit.h"
#include "families/familyregistry.h"
#include "families/pic12f509.h"
#include "families/rangefields.h"
#include "link/protocol/piccmds.h"
#include "shell/appservices.h"

namespace {
std::uint8_t ByteOf(std::uint32_t v) {
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 0xFF));
}
// The mid-range configuration space starts at word 2000h.
constexpr int ConfigSpaceWord = 0x2000;
// 12F629/675: the band-gap calibration bits of the configuration word.
constexpr std::uint16_t BandGapBits = 0x3000;

// The device IDs at 2006h of the mid-range parts that have one (programming
// specifications); the low five bits are the silicon revision.
struct TPicDeviceId {
  const char* Name;
  std::uint16_t Id;
};
constexpr TPicDeviceId DeviceIds[] = {
    {"PIC12F629", 0x0F80},  {"PIC12F675", 0x0FC0},  {"PIC16F72", 0x00A0},
    {"PIC16F73", 0x0600},   {"PIC16F74", 0x0620},   {"PIC16F76", 0x0640},
    {"PIC16F77", 0x0660},   {"PIC16F627", 0x07A0},  {"PIC16F628", 0x07C0},
    {"PIC16F627A", 0x1040}, {"PIC16F628A", 0x1060}, {"PIC16F648A", 0x1100},
    {"PIC16F818", 0x04C0},  {"PIC16F819", 0x04E0},  {"PIC16F870", 0x0D00},
    {"PIC16F871", 0x0D20},  {"PIC16F872", 0x08E0},  {"PIC16F873", 0x0960},
    {"PIC16F874", 0x0920},  {"PIC16F876", 0x09E0},  {"PIC16F877", 0x09A0},
    {"PIC16F873A", 0x0E40}, {"PIC16F874A", 0x0E60}, {"PIC16F876A", 0x0E00},
    {"PIC16F877A", 0x0E20}, {"PIC16F84A", 0x0560},
};
constexpr std::uint16_t DeviceIdMask = 0x3FE0;
constexpr int DeviceIdWord = 6; // from 2000h
} // namespace

TPIC16F84::TPIC16F84(const TDevInfo& info) : TFramedDevice(info) {
  Module = tmPIC;
}

std::uint8_t TPIC16F84::HighMask() const {
  switch (e2len) {
  case 10:
    return 0x03;
  case 12:
    return 0x0F;
  case 14:
    return 0x3F;
  case 16:
    return 0xFF;
  default:
    return 0x00;
  }
}

std::uint8_t TPIC16F84::BlankByte(int offset) const {
  if ((offset & 1) == 0) return 0xFF;
  // EEPROM words whole, also where the area's size is odd.
  const bool eeprom = e2cap > 0 && offset >= static_cast<int>(e2Start) &&
                      offset < static_cast<int>(e2Start + ((e2cap + 1) & ~1u));
  return eeprom ? 0x00 : HighMask();
}

bool TPIC16F84::CalibrationBlankInBuffer() {
  const int at = static_cast<int>(calibrStart);
  if (!XHexEdit || XHexEdit->DataSize() < at + 2) return true;
  const std::uint16_t mask = static_cast<std::uint16_t>(HighMask() << 8 | 0xFF);
  return (Word(at) & mask) == mask;
}

std::uint8_t* TPIC16F84::Data() {
  return XHexEdit->Data();
}

std::uint16_t TPIC16F84::Word(int offset) {
  return static_cast<std::uint16_t>(Data()[offset] | (Data()[offset + 1] << 8));
}

void TPIC16F84::SetWord(int offset, std::uint16_t word) {
  XHexEdit->SetByte(offset, static_cast<std::uint8_t>(word));
  XHexEdit->SetByte(offset + 1, static_cast<std::uint8_t>(word >> 8));
}

// ---- page and panel ------------------------------------------------------

void TPIC16F84::SetPinNames(const std::array<std::string, 9>& names) {
  if (ConnectionFrame) ConnectionFrame->SetPinNames(names);
}

void TPIC16F84::MoveCaret(int offset) {
  if (XHexEdit) XHexEdit->SetCaretOffset(offset);
}

void TPIC16F84::WireButtons() {
  TPIC16Frame& f = *MemoryFrame;
  const auto onPage = [this](std::function<void()> click) { return OnPage(std::move(click)); };
  f.ReadBtn.OnClick = onPage([this] { ReadBtnClick(); });
  f.ProgramBtn.OnClick = onPage([this] { ProgramBtnClick(); });
  f.VerifyBtn.OnClick = onPage([this] { VerifyBtnClick(); });
  f.BlankCheckBtn.OnClick = onPage([this] { BlankCheckBtnClick(); });
  f.ProtectionBtn.OnClick = onPage([this] { DisableProtectionBtnClick(); });
  f.EraseEEPROMBtn.OnClick = nullptr;
  f.ProgramAreaBtn.OnClick = onPage([this] { MoveCaret(0); });
  f.EEPROMAreaBtn.OnClick = onPage([this] { MoveCaret(static_cast<int>(e2Start)); });
  f.IDAreaBtn.OnClick = onPage([this] { MoveCaret(static_cast<int>(idStart)); });
  f.CalibrationAreaBtn.OnClick = onPage([this] { MoveCaret(static_cast<int>(calibrStart)); });
  f.ConfigAreaBtn.OnClick = onPage([this] {
    MoveCaret(static_cast<int>(confStart));
    DeviceConfigRegister(nullptr);
  });
}

void TPIC16F84::SetModule(TDevicePage* page) {
  TDevice::SetModule(page);
  if (!TakePage()) return;
  TPIC16Frame& f = *MemoryFrame;
  f.MemCapacity = static_cast<int>(MemCap);
  f.EepromCapacity = static_cast<int>(e2cap);
  WireButtons();
  if (e2Opr.Contains(oCodeProtect)) {
    f.ProtectionBtn.Caption = "Disable Protection";
    f.ProtectionBtn.Visible = true;
  } else if (e2Opr.Contains(oErase) || e2Opr.Contains(oChipErase)) {
    f.ProtectionBtn.Caption = "Chip Erase";
    f.ProtectionBtn.Visible = true;
  } else {
    f.ProtectionBtn.Visible = false;
  }
  const bool eeprom = e2Opr.Contains(oEEPROM);
  f.EEPROMCheck.Enabled = eeprom;
  f.EEPROMAreaBtn.Enabled = eeprom;
  f.EEPROMAreaBtn.Caption = "EEPROM " + HexText(static_cast<int>(e2Start)) + "h - " +
                            HexText(static_cast<int>(e2Start + e2cap) - 1) + "h";
  const bool calibration = e2Opr.Contains(oCalibration);
  f.CalibrationCheck.Enabled = calibration;
  f.CalibrationAreaBtn.Enabled = calibration;
  f.CalibrationAreaBtn.Caption = "Calibration " + HexText(static_cast<int>(calibrStart)) + "h";
  f.ProgramAreaBtn.Caption = "Program " + HexText(static_cast<int>(prStart)) + "h - " +
                             HexText(static_cast<int>(prStart + prCap) - 1) + "h";
  f.ConfigAreaBtn.Caption = "Config " + HexText(static_cast<int>(confStart)) + "h";
  f.IDAreaBtn.Caption = "ID " + HexText(static_cast<int>(idStart)) + "h - " +
                        HexText(static_cast<int>(idStart + idCap) - 1) + "h";
  f.RangeStart = 0;
  f.RangeEnd = static_cast<int>(MemCap) - 1;
  f.ShowRange();
  ShowBufferTo(f.RangeEnd);
  ConnectionFrame->TestConnectionBtn.Visible = false;
  ConnectionFrame->ContinuousCheck.Visible = false;
  SetPinNames({"MCLR/Vpp", "Clock", "Unused", "Unused", "Vss", "Data", "Unused", "Unused", "Vdd"});
  f.Changed();
}

bool TPIC16F84::Prepare() {
  if (!PanelsReady()) return false;
  // Every area is read into and programmed from the buffer at its offsets.
  XHexEdit->GrowTo(static_cast<int>(MemCap) - 1);
  return true;
}

TTaskResult TPIC16F84::Run(TE2Operation operation, std::function<TTaskResult()> task) {
  const int end = MemoryFrame ? MemoryFrame->RangeEnd : static_cast<int>(MemCap) - 1;
  const int start = MemoryFrame ? MemoryFrame->RangeStart : 0;
  // A program is checked by reading the same areas back (the user's option).
  TTaskForm::TTask verify;
  if (operation == oprProgram) verify = [this] { return DeviceVerify(); };
  return TaskForm().Execute(operation, Name, std::move(task), Module, end, start,
                            std::move(verify));
}

TTaskResult TPIC16F84::ReadBtnClick() {
  return Run(oprRead, [this] { return DeviceRead(); });
}
TTaskResult TPIC16F84::ProgramBtnClick() {
  return Run(oprProgram, [this] { return DeviceProgram(); });
}
TTaskResult TPIC16F84::VerifyBtnClick() {
  return Run(oprVerify, [this] { return DeviceVerify(); });
}
TTaskResult TPIC16F84::BlankCheckBtnClick() {
  return Run(oprBlank, [this] { return DeviceBlankCheck(); });
}
TTaskResult TPIC16F84::DisableProtectionBtnClick() {
  const int end = MemoryFrame ? MemoryFrame->RangeEnd : static_cast<int>(MemCap) - 1;
  return TaskForm().Execute(
      oprDisableProtection, Name, [this] { return ChipErase(); }, Module, end, -1);
}

// ---- frames ----------------------------------------------------------------

TTaskResult TPIC16F84::EnterProgramVerifyMode() {
  TFrame request = MakeRequest(CmdPICEnter);
  request[PICEnterPowerSetup] = ByteOf(PowerSetupTime / 10u);
  request[PICEnterMask] = HighMask();
  request[PICEnterCycle] = static_cast<std::uint8_t>(e2Tc);
  request[PICEnterWriteMs] = ByteOf(e2Tw / 1000u);
  request[PICEnterFullWriteMs] = ByteOf(e2Tfw / 1000u);
  request[PICEnterEraseMs] = static_cast<std::uint8_t>(e2Tera);
  request[PICEnterEndProg] = e2Opr.Contains(oEndProgRequired) ? 1 : 0;
  if (ConnectionFrame)
    TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, PICVppLow, PICVppHigh);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  if (ConnectionFrame) ConnectionFrame->ShowPinResults(results, true);
  Pc = 0;
  return r;
}

TTaskResult TPIC16F84::SendSimple(std::uint16_t command) {
  TFrame request = MakeRequest(command);
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

TTaskResult TPIC16F84::IncrementAddress(int words) {
  while (words > 0) {
    const int n = std::min<int>(PICMaxIncrement, words);
    TFrame request = MakeRequest(CmdPICIncrement);
    request[PICFrameCount] = static_cast<std::uint8_t>(n);
    TFrame reply{};
    const TTaskResult r = Link().SendCommand(request, reply, true);
    if (r != trSuccess) return r;
    words -= n;
    Pc += n;
  }
  return trSuccess;
}

TTaskResult TPIC16F84::WalkTo(int word) {
  return word > Pc ? IncrementAddress(word - Pc) : trSuccess;
}

TTaskResult TPIC16F84::WalkToEepromStart() {
  const int bytes = static_cast<int>((e2cap + 1) / 2);
  if (bytes < 1) return trSuccess;
  return WalkTo((Pc + bytes - 1) / bytes * bytes);
}

TTaskResult TPIC16F84::EepromStep(const std::function<TTaskResult()>& work) {
  if (!Included(MemoryFrame->EEPROMCheck)) return trSuccess;
  const TTaskResult r = WalkToEepromStart();
  return r == trSuccess ? work() : r;
}

TTaskResult TPIC16F84::LoadConfiguration() {
  TFrame request = MakeRequest(CmdPICLoadConfig);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trSuccess) Pc = ConfigSpaceWord;
  return r;
}

std::uint16_t TPIC16F84::ProgramWriteCommand() const {
  return Alg == 3 ? CmdPICWriteProgramAlg3 : Alg == 4 ? CmdPICWriteProgramAlg4 : CmdPICWriteProgram;
}

std::uint16_t TPIC16F84::EepromWriteCommand() const {
  return Alg == 3 ? CmdPICWriteEepromAlg3 : CmdPICWriteEeprom;
}

TTaskResult TPIC16F84::ReadBlock(int& offset, int end, bool eeprom, std::uint8_t* into) {
  const int count = std::min<int>(PICMaxBlock, end - offset);
  if (count < 1) return trSuccess;
  TFrame request = MakeRequest(eeprom ? CmdPICReadEeprom : CmdPICReadProgram,
                               static_cast<std::uint32_t>(offset));
  request[PICFrameCount] = static_cast<std::uint8_t>(count);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  // The counter moved by the words asked for; a reply with another count
  // cannot be placed.
  if (reply[PICFrameCount] != count) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  std::copy_n(reply.begin() + PICFrameData, count, into);
  Pc += (count + 1) / 2;
  offset += count;
  return trSuccess;
}

TTaskResult TPIC16F84::ReadEepromBlock(int& offset, std::uint8_t* buffer) {
  return ReadBlock(offset, static_cast<int>(e2Start + e2cap), true, buffer);
}

// Sends one write block; the reply's count moves the offset on.
static TTaskResult SendWrite(std::uint16_t command, int& offset, const std::uint8_t* data, int n,
                             int& pc) {
  TFrame request = MakeRequest(command, static_cast<std::uint32_t>(offset));
  request[PICFrameCount] = static_cast<std::uint8_t>(n);
  std::copy_n(data, n, request.begin() + PICFrameData);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError) {
    const std::uint32_t reached = reply[3] | (reply[4] << 8) | (reply[5] << 16) |
                                  (static_cast<std::uint32_t>(reply[6]) << 24);
    char text[40];
    std::snprintf(text, sizeof text, "Address: %4.4xh", static_cast<unsigned>(reached - 1));
    Services().AddMessage(text);
  }
  if (r != trSuccess) return r;
  const int done = reply[PICFrameCount];
  if (done < 1 || done > n) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  pc += (done + 1) / 2;
  offset += done;
  return trSuccess;
}

TTaskResult TPIC16F84::WriteProgramBlock(int& offset, const std::uint8_t* data, int count,
                                         int areaSize, int areaStart) {
  const int n = std::min<int>({count, areaStart + areaSize - offset, PICMaxBlock});
  if (n < 1) return trSuccess;
  return SendWrite(ProgramWriteCommand(), offset, data, n, Pc);
}

TTaskResult TPIC16F84::WriteEepromBlock(int& offset, const std::uint8_t* data, int count) {
  const int n = std::min<int>({count, static_cast<int>(e2Start + e2cap) - offset, PICMaxBlock});
  if (n < 1) return trSuccess;
  return SendWrite(EepromWriteCommand(), offset, data, n, Pc);
}

// ---- areas -----------------------------------------------------------------

TTaskResult TPIC16F84::ReadArea(int start, int size, bool eeprom) {
  TTaskForm& task = TaskForm();
  int offset = start;
  while (offset < start + size && !task.UserBreak) {
    const TTaskResult r = ReadBlock(offset, start + size, eeprom, Data() + offset);
    if (r != trSuccess) return r;
    task.ShowProgress(offset);
    Services().ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TPIC16F84::WriteArea(int start, int size, int block) {
  TTaskForm& task = TaskForm();
  int offset = start;
  while (offset < start + size && !task.UserBreak) {
    const TTaskResult r = WriteProgramBlock(offset, Data() + offset, block, size, start);
    if (r != trSuccess) return r;
    task.ShowProgress(offset);
    Services().ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TPIC16F84::WriteEepromArea() {
  TTaskForm& task = TaskForm();
  int offset = static_cast<int>(e2Start);
  while (offset < static_cast<int>(e2Start + e2cap) && !task.UserBreak) {
    const TTaskResult r = WriteEepromBlock(offset, Data() + offset, PICMaxBlock);
    if (r != trSuccess) return r;
    task.ShowProgress(offset);
    Services().ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TPIC16F84::VerifyArea(int start, int size, bool eeprom, bool blank, std::uint8_t mask) {
  TTaskForm& task = TaskForm();
  int offset = start;
  std::uint8_t block[PICMaxBlock];
  while (offset < start + size && !task.UserBreak) {
    const int old = offset;
    const TTaskResult r = ReadBlock(offset, start + size, eeprom, block);
    if (r != trSuccess) {
      if (r == trUSBError) task.AddError();
      return r;
    }
    for (int o = old; o < offset; ++o) {
      std::uint8_t expected = blank ? 0xFF : Data()[o];
      if (o & 1) expected &= mask;
      const std::uint8_t read = block[o - old];
      if (read == expected) continue;
      if (blank)
        task.BlankCheckError(o, read);
      else
        task.VerifyError(o, Data()[o], read);
    }
    task.ShowProgress(offset);
    Services().ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TPIC16F84::ReadProgramArea() {
  if (!Included(MemoryFrame->ProgramCheck)) return trSuccess;
  return ReadArea(static_cast<int>(prStart), static_cast<int>(prCap), false);
}

TTaskResult TPIC16F84::ProgramProgramArea() {
  if (!Included(MemoryFrame->ProgramCheck)) return trSuccess;
  return WriteArea(static_cast<int>(prStart), static_cast<int>(prCap),
                   BPSector ? BPSector : PICMaxBlock);
}

TTaskResult TPIC16F84::VerifyProgramArea(bool blank) {
  if (!Included(MemoryFrame->ProgramCheck)) return trSuccess;
  return VerifyArea(static_cast<int>(prStart), static_cast<int>(prCap), false, blank, HighMask());
}

// The calibration word sits at the end of program memory: the counter walks
// there from wherever the program area left it.
TTaskResult TPIC16F84::ReadCalibrationArea() {
  if (!Included(MemoryFrame->CalibrationCheck)) return trSuccess;
  TTaskResult r = WalkTo(static_cast<int>(calibrStart / 2));
  if (r == trSuccess) r = ReadArea(static_cast<int>(calibrStart), 2, false);
  return r;
}

TTaskResult TPIC16F84::ProgramCalibrationArea() {
  if (!Included(MemoryFrame->CalibrationCheck) || CalibrationBlankInBuffer()) return trSuccess;
  TTaskResult r = WalkTo(static_cast<int>(calibrStart / 2));
  if (r == trSuccess) r = WriteArea(static_cast<int>(calibrStart), 2, 2);
  return r;
}

TTaskResult TPIC16F84::VerifyCalibrationArea(bool blank) {
  if (!Included(MemoryFrame->CalibrationCheck)) return trSuccess;
  if (!blank && CalibrationBlankInBuffer()) return trSuccess;
  TTaskResult r = WalkTo(static_cast<int>(calibrStart / 2));
  if (r == trSuccess) r = VerifyArea(static_cast<int>(calibrStart), 2, false, blank, HighMask());
  return r;
}

TTaskResult TPIC16F84::ReadConfigArea() {
  const bool id = Included(MemoryFrame->IDCheck), config = Included(MemoryFrame->ConfigCheck);
  if (!id && !config) return trSuccess;
  TTaskResult r = LoadConfiguration();
  if (r != trSuccess) return r;
  if (id) r = ReadArea(static_cast<int>(idStart), static_cast<int>(idCap), false);
  if (r != trSuccess || !config) return r;
  r = IncrementAddress(id ? 3 : 7);
  if (r == trSuccess) r = ReadArea(static_cast<int>(confStart), 2, false);
  return r;
}

TTaskResult TPIC16F84::ProgramConfigArea() {
  const bool id = Included(MemoryFrame->IDCheck), config = Included(MemoryFrame->ConfigCheck);
  if (!id && !config) return trSuccess;
  TTaskResult r = LoadConfiguration();
  if (r != trSuccess) return r;
  if (id) r = WriteArea(static_cast<int>(idStart), static_cast<int>(idCap), 8);
  if (r != trSuccess || !config) return r;
  r = IncrementAddress(id ? 3 : 7);
  if (r == trSuccess) r = WriteConfigWord();
  return r;
}

TTaskResult TPIC16F84::VerifyConfigArea(bool blank) {
  const bool id = Included(MemoryFrame->IDCheck), config = Included(MemoryFrame->ConfigCheck);
  if (!id && !config) return trSuccess;
  TTaskResult r = LoadConfiguration();
  if (r != trSuccess) return r;
  if (id)
    r = VerifyArea(static_cast<int>(idStart), static_cast<int>(idCap), false, blank, HighMask());
  if (r != trSuccess || !config) return r;
  r = IncrementAddress(id ? 3 : 7);
  if (r == trSuccess) r = VerifyConfigWord(blank);
  return r;
}

std::uint16_t TPIC16F84::FactoryConfigBits() const {
  if (!e2Opr.Contains(oCalibration) || !MemoryFrame || Included(MemoryFrame->CalibrationCheck))
    return 0;
  return BandGapBits;
}

TTaskResult TPIC16F84::VerifyConfigWord(bool blank) {
  const std::uint16_t factory = FactoryConfigBits();
  if (!factory) return VerifyArea(static_cast<int>(confStart), 2, false, blank, HighMask());
  TTaskForm& task = TaskForm();
  int at = static_cast<int>(confStart);
  std::uint8_t word[2] = {};
  const TTaskResult r = ReadBlock(at, at + 2, false, word);
  if (r != trSuccess) {
    if (r == trUSBError) task.AddError();
    return r;
  }
  const std::uint16_t read = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
  const std::uint16_t expected =
      blank ? static_cast<std::uint16_t>(0xFFFF) : Word(static_cast<int>(confStart));
  const std::uint16_t mask = static_cast<std::uint16_t>(((HighMask() << 8) | 0xFF) & ~factory);
  for (int i = 0; i < 2; ++i) {
    const auto m = static_cast<std::uint8_t>(mask >> (8 * i));
    if (((read ^ expected) & (m << (8 * i))) == 0) continue;
    const int o = static_cast<int>(confStart) + i;
    if (blank)
      task.BlankCheckError(o, word[i]);
    else
      task.VerifyError(o, Data()[o], word[i]);
  }
  return trSuccess;
}

TTaskResult TPIC16F84::WriteConfigWord() {
  const std::uint16_t factory = FactoryConfigBits();
  if (!factory) return WriteArea(static_cast<int>(confStart), 2, 2);
  const std::uint16_t word = static_cast<std::uint16_t>(
      (Word(static_cast<int>(confStart)) & ~factory) | (ChipConfig & factory));
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word),
                                 static_cast<std::uint8_t>(word >> 8)};
  int at = static_cast<int>(confStart);
  return WriteProgramBlock(at, bytes, 2, 2, at);
}

// The configuration word as the chip holds it, then the counter back at the
// start through a fresh entry.
TTaskResult TPIC16F84::ReadChipConfig() {
  ChipConfig = 0xFFFF;
  if (!FactoryConfigBits() || !Included(MemoryFrame->ConfigCheck)) return trSuccess;
  TTaskResult r = LoadConfiguration();
  if (r == trSuccess) r = IncrementAddress(7);
  std::uint8_t word[2] = {};
  int at = static_cast<int>(confStart);
  if (r == trSuccess) r = ReadBlock(at, at + 2, false, word);
  if (r == trSuccess) ChipConfig = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
  if (r == trSuccess) r = EnterProgramVerifyMode();
  return r;
}

// ---- operations ------------------------------------------------------------

TTaskResult TPIC16F84::RunChain(const std::vector<std::function<TTaskResult()>>& steps) {
  TTaskResult r = trSuccess;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    r = steps[i]();
    // The link has reported the module's own status when it occurred.
    if (r != trSuccess && i + 1 < steps.size()) return trUSBError;
  }
  return r;
}

TTaskResult TPIC16F84::DeviceRead() {
  if (!Prepare()) return trDevError;
  const TTaskResult r = RunChain({
      [this] { return EnterProgramVerifyMode(); },
      [this] { return ReadProgramArea(); },
      [this] { return ReadCalibrationArea(); },
      [this] {
        return EepromStep(
            [this] { return ReadArea(static_cast<int>(e2Start), static_cast<int>(e2cap), true); });
      },
      [this] { return ReadConfigArea(); },
  });
  ReleaseTarget();
  XHexEdit->RefreshView();
  if (r == trSuccess) CheckZeroRead();
  return r;
}

void TPIC16F84::CheckZeroRead() {
  const TPIC16Frame& f = *MemoryFrame;
  struct TArea {
    bool Read;
    std::uint32_t Start, Size;
  };
  const TArea areas[] = {{Included(f.ProgramCheck), prStart, prCap},
                         {Included(f.CalibrationCheck), calibrStart, 2},
                         {Included(f.EEPROMCheck), e2Start, e2cap},
                         {Included(f.IDCheck), idStart, idCap},
                         {Included(f.ConfigCheck), confStart, 2}};
  bool any = false;
  for (const TArea& a : areas) {
    if (!a.Read) continue;
    const int end = std::min<int>(static_cast<int>(a.Start + a.Size), XHexEdit->DataSize());
    for (int o = static_cast<int>(a.Start); o < end; ++o) {
      if (Data()[o] != 0) return;
      any = true;
    }
  }
  if (!any) return;
  Services().AddMessage(Name + " reads 0000h everywhere: the part is missing, unpowered or "
                               "code-protected");
  TaskForm().ZeroRead = true;
}

bool TPIC16F84::DeviceIdOf(const std::string& name, std::uint16_t& id) {
  for (const TPicDeviceId& d : DeviceIds)
    if (name == d.Name) {
      id = d.Id;
      return true;
    }
  return false;
}

TTaskResult TPIC16F84::CheckDeviceId() {
  std::uint16_t expected = 0;
  if (!DeviceIdOf(Name, expected)) return trSuccess;
  TTaskResult r = EnterProgramVerifyMode();
  if (r == trSuccess) r = LoadConfiguration();
  if (r == trSuccess) r = IncrementAddress(DeviceIdWord);
  std::uint8_t word[2] = {};
  int at = static_cast<int>(idStart) + 2 * DeviceIdWord;
  if (r == trSuccess) r = ReadBlock(at, at + 2, false, word);
  if (r != trSuccess) return r;
  const auto id = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
  if ((id & DeviceIdMask) == expected) return trSuccess;
  Services().AddMessage(Format("Device ID %4.4xh read, ", {static_cast<int>(id)}) + Name +
                        Format(" has %4.4xh: another part or none is in the socket; nothing was "
                               "written",
                               {static_cast<int>(expected)}));
  Services().AddError();
  return trDevError;
}

TTaskResult TPIC16F84::DeviceProgram() {
  if (!Prepare()) return trDevError;
  // The part in the socket is the one chosen, as the AVR parts' signature
  // tells; its ID is read before anything is written.
  if (const TTaskResult id = CheckDeviceId(); id != trSuccess) {
    ReleaseTarget();
    return id;
  }
  const TTaskResult r = RunChain({
      [this] { return EnterProgramVerifyMode(); },
      [this] { return ReadChipConfig(); },
      [this] { return ProgramProgramArea(); },
      [this] { return ProgramCalibrationArea(); },
      [this] { return EepromStep([this] { return WriteEepromArea(); }); },
      [this] { return ProgramConfigArea(); },
  });
  ReleaseTarget();
  return r;
}

TTaskResult TPIC16F84::VerifyAll(bool blank) {
  if (!Prepare()) return trDevError;
  const TTaskResult r = RunChain({
      [this] { return EnterProgramVerifyMode(); },
      [this, blank] { return VerifyProgramArea(blank); },
      [this, blank] { return VerifyCalibrationArea(blank); },
      [this, blank] {
        // EEPROM words carry a byte: their high bytes must read 0.
        return EepromStep([this, blank] {
          return VerifyArea(static_cast<int>(e2Start), static_cast<int>(e2cap), true, blank, 0x00);
        });
      },
      [this, blank] { return VerifyConfigArea(blank); },
  });
  ReleaseTarget();
  return r;
}

std::uint16_t TPIC16F84::EraseCommand() const {
  switch (ChipEraseAlg) {
  case 0:
    return CmdPICEraseProgram;
  case 1:
    return CmdPICEraseDisableCP;
  case 2:
    return CmdPICEraseChip;
  case 3:
  case 4:
    return CmdPICEraseChipRow;
  case 5:
    return CmdPICEraseAll;
  case 6:
    return CmdPICEraseEndProg;
  default:
    return CmdPICEraseAll;
  }
}

TTaskResult TPIC16F84::SendErase() {
  // Parts without a chip-erase variant of their own (the "Chip Erase" of the
  // erase-only parts, "Disable Protection") get the bulk erase of program
  // and data memory with the configuration word, which also lifts the
  // protection.
  if (!e2Opr.Contains(oChipErase)) return SendSimple(CmdPICEraseChip);
  return SendSimple(EraseCommand());
}

TTaskResult TPIC16F84::ReadFactoryWords(std::uint16_t& calibration, std::uint16_t& config) {
  std::uint8_t word[2] = {};
  TTaskResult r = WalkTo(static_cast<int>(calibrStart / 2));
  int at = static_cast<int>(calibrStart);
  if (r == trSuccess) r = ReadBlock(at, at + 2, false, word);
  if (r != trSuccess) return r;
  calibration = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
  r = LoadConfiguration();
  if (r == trSuccess) r = IncrementAddress(7);
  at = static_cast<int>(confStart);
  if (r == trSuccess) r = ReadBlock(at, at + 2, false, word);
  if (r == trSuccess) config = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
  return r;
}

TTaskResult TPIC16F84::RestoreFactoryWords(std::uint16_t calibration, std::uint16_t config) {
  TTaskResult r = WalkTo(static_cast<int>(calibrStart / 2));
  std::uint8_t word[2] = {static_cast<std::uint8_t>(calibration),
                          static_cast<std::uint8_t>(calibration >> 8)};
  int at = static_cast<int>(calibrStart);
  if (r == trSuccess) r = WriteProgramBlock(at, word, 2, 2, at);
  if (r != trSuccess || (config & BandGapBits) == BandGapBits) return r;
  // The band-gap bits go back with every other bit left erased.
  const std::uint16_t restored = static_cast<std::uint16_t>((config & BandGapBits) | 0x0FFF);
  word[0] = static_cast<std::uint8_t>(restored);
  word[1] = static_cast<std::uint8_t>(restored >> 8);
  r = LoadConfiguration();
  if (r == trSuccess) r = IncrementAddress(7);
  at = static_cast<int>(confStart);
  if (r == trSuccess) r = WriteProgramBlock(at, word, 2, 2, at);
  return r;
}

TTaskResult TPIC16F84::ChipErase() {
  if (!Prepare()) return trDevError;
  // The factory calibration survives the erase unless the user chose the
  // Calibration area: read before, written back after.
  const bool keep = e2Opr.Contains(oCalibration) && !Included(MemoryFrame->CalibrationCheck);
  std::uint16_t calibration = 0, config = 0xFFFF;
  TTaskResult r = CheckDeviceId();
  if (r == trSuccess) r = EnterProgramVerifyMode();
  if (r == trSuccess && keep) r = ReadFactoryWords(calibration, config);
  if (r == trSuccess) r = SendErase();
  // A protected part reads its calibration word as 0: nothing to put back.
  if (r == trSuccess && keep && calibration != 0) {
    r = EnterProgramVerifyMode();
    if (r == trSuccess) r = RestoreFactoryWords(calibration, config);
  } else if (r == trSuccess && keep) {
    Services().AddMessage("Calibration word not readable (protected part): not restored");
  }
  ReleaseTarget();
  return r;
}

// ---- configuration word -----------------------------------------------------

void TPIC16F84::DeviceConfigRegister(void* sender) {
  (void)sender;
  if (!XHexEdit || XHexEdit->DataSize() < static_cast<int>(confStart) + 2) return;
  TConfigImage image{};
  image[0] = Data()[confStart];
  image[1] = Data()[confStart + 1];
  ConfigReg().SetImage(image);
  // The dialog edits the buffer only: Program acts as OK, no Read.
  TConfigRegOkMode okMode;
  ShowConfigRegDialog(ConfigOption, [this] { TakeConfigFromDialog(); }, {});
}

TTaskResult TPIC16F84::WriteConfigRegisterToPart() {
  if (!PanelsReady()) return trDevError;
  return TaskForm().Execute(
      oprProgramConfigReg, Name,
      [this] {
        TPIC16Frame& f = *MemoryFrame;
        TPanelCheck* const checks[] = {&f.ProgramCheck, &f.EEPROMCheck, &f.IDCheck,
                                       &f.ConfigCheck, &f.CalibrationCheck};
        bool saved[std::size(checks)];
        for (std::size_t i = 0; i < std::size(checks); ++i) {
          saved[i] = checks[i]->Checked;
          checks[i]->Checked = checks[i] == &f.ConfigCheck;
        }
        TTaskResult r = DeviceProgram();
        if (r == trSuccess) r = VerifyAll(false);
        for (std::size_t i = 0; i < std::size(checks); ++i)
          checks[i]->Checked = saved[i];
        return r;
      },
      Module, 0, -1);
}

void TPIC16F84::TakeConfigFromDialog() {
  if (!XHexEdit) return;
  ConfigReg().ApplyChoices();
  const TConfigImage image = ConfigReg().GetImage();
  XHexEdit->SetByte(static_cast<int>(confStart), image[0]);
  XHexEdit->SetByte(static_cast<int>(confStart) + 1, image[1]);
  XHexEdit->RefreshView();
}

// ---- registration -----------------------------------------------------------

TFamilyRegistration PICFamily() {
  return {"PIC microcontrollers",
          TPIC16Frame::KindName,
          {{"p16f", FactoryOf<TPIC16F84>()}, {"p12f", FactoryOf<TPIC12F509>()}}};
}
