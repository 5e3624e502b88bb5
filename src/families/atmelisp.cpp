#include "families/atmelisp.h"

#include <algorithm>
#include <cstdio>

#include "devices/taskexec.h"
#include "editor/delphifmt.h"
#include "editor/xhexedit.h"
#include "families/atmelsignatures.h"
#include "link/protocol/atmelcmds.h"
#include "link/protocol/serialmemframe.h"
#include "link/usb/usbdriver.h"
#include "shell/appservices.h"

namespace {
std::uint8_t ByteOf(std::uint32_t v) {
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 0xFF));
}

std::string HexBytes(const std::uint8_t* bytes, int count, const char* separator) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    if (i) text += separator;
    text += b;
  }
  return text;
}

} // namespace

TAtmelIsp::TAtmelIsp(const TDevInfo& info) : TFramedDevice(info) {
  Module = tmAtmel;
  FuseImage.fill(0xFF);
  LockImage.fill(0xFF);
}

void TAtmelIsp::WireButtons() {
  TAtmelFrame1& f = *MemoryFrame;
  const auto onPage = [this](auto click) { return OnPage(click); };
  f.ReadBtn.OnClick = onPage(&TAtmelIsp::ReadBtnClick);
  f.ProgramBtn.OnClick = onPage(&TAtmelIsp::ProgramBtnClick);
  f.VerifyBtn.OnClick = onPage(&TAtmelIsp::VerifyBtnClick);
  f.BlankCheckBtn.OnClick = onPage(&TAtmelIsp::BlankCheckBtnClick);
  f.ChipEraseBtn.OnClick = onPage(&TAtmelIsp::ChipEraseBtnClick);
  f.CalibrationBtn.OnClick = onPage(&TAtmelIsp::CalibrationBtnClick);
  f.FuseBitsBtn.OnClick = OnPage([this] { DeviceFuseBits(nullptr); });
  f.LockBitsBtn.OnClick = OnPage([this] { DeviceLockBits(nullptr); });
  f.OnAreaClick = onPage(&TAtmelIsp::UpdateRange);
}

void TAtmelIsp::SetModule(TDevicePage* page) {
  TDevice::SetModule(page);
  if (!TakePage()) return;
  TAtmelFrame1& f = *MemoryFrame;
  f.MemCapacity = static_cast<int>(MemCap);
  f.EepromCapacity = static_cast<int>(e2cap);
  WireButtons();
  const bool test = e2Opr.Contains(oTestConnection);
  ConnectionFrame->TestConnectionBtn.Visible = test;
  ConnectionFrame->ContinuousCheck.Visible = test;
  if (e2Opr.Contains(oEEPROM)) {
    f.EepromEnabled = true;
  } else {
    f.EepromEnabled = false;
    f.FlashSelected = true;
  }
  f.FuseBitsBtn.Visible = e2Opr.Contains(oFuseBits) && FuseBitsOption != 0;
  f.LockBitsBtn.Visible = LockBitsOption != 0;
  f.CalibrationBtn.Visible = e2Opr.Contains(oCalibration);
  UpdateRange();
  ConnectionFrame->SetPinNames(
      {"Unused", "SCK", "MISO", "Unused", "GND", "MOSI", "RESET", "Unused", "Vdd"});
}

std::vector<TDevice::TFileWindow> TAtmelIsp::FileWindows() const {
  // The fuse section is never a memory area's; the EEPROM section is the
  // EEPROM area's (read back, it is written at 0, as .eep files are).
  std::vector<TFileWindow> windows = {
      {FileFuseAddress, 0x10000, 0, false, "the fuse bits (kvprog-cli fuses program)"}};
  if (e2cap == 0) return windows;
  if (EepromSelected())
    windows.push_back({FileEepromAddress, e2cap, 0, false, nullptr});
  else
    windows.push_back({FileEepromAddress, 0x10000, 0, false, "the EEPROM (--area eeprom)"});
  return windows;
}

void TAtmelIsp::UpdateRange() {
  if (!MemoryFrame) return;
  TAtmelFrame1& f = *MemoryFrame;
  f.RangeStart = 0;
  if (f.FlashSelected) {
    f.BaseAddress = 0;
    f.RangeEnd = f.MemCapacity - 1;
    f.RangeEditsEnabled = false;
  } else {
    f.BaseAddress = static_cast<int>(e2Start);
    f.RangeEnd = f.EepromCapacity - 1;
    f.RangeEditsEnabled = true;
  }
  f.ShowRange();
  ShowBufferTo(f.RangeEnd);
}

void TAtmelIsp::WaitMs(std::uint32_t ms) const {
  if (ms == 0) return;
  if (!UsbDriver().Wait(ms)) Services().Sleep(static_cast<int>(ms));
}

TTaskResult TAtmelIsp::Run(TE2Operation operation, std::function<TTaskResult()> task,
                          bool withRange) {
  // A program is checked by reading the same range back (the user's option).
  TTaskForm::TTask verify;
  if (operation == oprProgram) verify = [this] { return DeviceVerify(); };
  return TaskForm().Execute(operation, Name, std::move(task), tmAtmel, withRange ? RangeEnd() : 0,
                            withRange ? RangeStart() : -1, std::move(verify));
}

TTaskResult TAtmelIsp::SendConnect() {
  TFrame request = MakeRequest(CmdAtmelConnect);
  request[AtmelResetPositive] = e2Opr.Contains(oReset_Positive) ? 1 : 0;
  request[AtmelPowerSetup] = ByteOf(PowerSetupTime / 10u);
  request[AtmelOrg] = e2org;
  request[AtmelClock] = static_cast<std::uint8_t>(e2Tc & 0xFF);
  // Rounded up: a 4.5 ms write cut to 4 ms would read back before it ends.
  request[AtmelEepromWrite] = ByteOf((e2Tw + 999u) / 1000u);
  request[AtmelFlashWrite] = ByteOf((e2Tfw + 999u) / 1000u);
  request[AtmelResetTime] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
  if (ConnectionFrame) TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, 0, 0);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  if (ConnectionFrame) ConnectionFrame->ShowPinResults(results, true);
  return r;
}

TTaskResult TAtmelIsp::Connect() {
  const TTaskResult r = SendConnect();
  if (r != trSuccess) return r;
  return EnableProgramming();
}

TTaskResult TAtmelIsp::EnableProgramming() {
  // A part out of step answers no echo; the module pulses reset between
  // tries. Going on without the echo would write to nothing.
  for (int attempt = 0; attempt < EnableTries; ++attempt) {
    TFrame request = MakeRequest(CmdAtmelEnable);
    TFrame reply{};
    const TTaskResult r = Link().SendCommand(request, reply, true);
    if (r != trSuccess) return r;
    const bool at89 = e2Opr.Contains(oReset_Positive);
    if (at89 ? reply[AtmelEnableEcho4] == AtmelAt89Echo : reply[AtmelEnableEcho3] == AtmelAvrEcho)
      return trSuccess;
  }
  Services().AddMessage(Name + " did not answer programming enable");
  Link().ReportResult(trEchoError);
  return trEchoError;
}

TTaskResult TAtmelIsp::Instruction(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                  std::uint8_t b3, std::uint8_t length) {
  TFrame request = MakeRequest(CmdAtmelInstruction);
  request[AtmelInstructionLength] = length;
  request[AtmelInstruction] = b0;
  request[AtmelInstruction + 1] = b1;
  request[AtmelInstruction + 2] = b2;
  request[AtmelInstruction + 3] = b3;
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

TTaskResult TAtmelIsp::Query(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                            std::uint8_t& answer) {
  TFrame request = MakeRequest(CmdAtmelQuery);
  request[AtmelInstruction] = b0;
  request[AtmelInstruction + 1] = b1;
  request[AtmelInstruction + 2] = b2;
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trSuccess) answer = reply[AtmelAnswer];
  return r;
}

TTaskResult TAtmelIsp::ShortInstruction(std::uint8_t b0, std::uint8_t b1) {
  TFrame request = MakeRequest(CmdAtmelShort);
  request[AtmelInstruction] = b0;
  request[AtmelInstruction + 1] = b1;
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

TTaskResult TAtmelIsp::CheckSignature() {
  const TAtmelPartFacts* facts = AtmelPartFacts(Name);
  std::array<std::uint8_t, 3> instruction{};
  if (!facts || !facts->HasSignature || !SignatureInstruction(0, instruction)) return trSuccess;
  std::uint8_t read[3] = {};
  for (int i = 0; i < 3; ++i) {
    SignatureInstruction(i, instruction);
    const TTaskResult r = Query(instruction[0], instruction[1], instruction[2], read[i]);
    if (r != trSuccess) return r;
  }
  if (std::equal(read, read + 3, facts->Signature.begin())) return trSuccess;
  Services().AddMessage("Signature " + HexBytes(read, 3, " ") + " read, " + Name + " has " +
                        HexBytes(facts->Signature.data(), 3, " ") +
                        ": another part is in the socket; nothing was written");
  Services().AddError();
  return trDevError;
}

std::uint16_t TAtmelIsp::ReadCommand(bool eeprom) const {
  return eeprom ? CmdAtmelReadEeprom : CmdAtmelReadFlash;
}
std::uint16_t TAtmelIsp::WriteCommand(bool eeprom) const {
  return eeprom ? CmdAtmelWriteEeprom : CmdAtmelWriteFlash;
}
std::uint32_t TAtmelIsp::BlockAddress(int offset, bool eeprom) const {
  return static_cast<std::uint32_t>(!eeprom && e2org == 16 ? offset / 2 : offset);
}

TTaskResult TAtmelIsp::ReadBlock(int& offset, std::uint8_t* buffer) {
  const bool eeprom = EepromSelected();
  // Word-addressed flash is read from the word's low byte.
  const int first = !eeprom && e2org == 16 ? offset & ~1 : offset;
  const int left = RangeEnd() - first + 1;
  if (left < 1 || offset > RangeEnd()) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(AtmelMaxBlock, left));
  TFrame request = MakeRequest(ReadCommand(eeprom), BlockAddress(first, eeprom));
  request[FrameCount] = count;
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  const int done = reply[FrameCount];
  const int skip = offset - first;
  if (done <= skip || done > count) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  std::copy_n(reply.begin() + FrameData + skip, done - skip, buffer);
  offset = first + done;
  return trSuccess;
}

TTaskResult TAtmelIsp::WriteBlock(int& offset, const std::uint8_t* data, std::uint8_t count) {
  const bool eeprom = EepromSelected();
  const int first = !eeprom && e2org == 16 ? offset & ~1 : offset;
  const int n = std::min<int>({count + (offset - first), RangeEnd() - first + 1, AtmelMaxBlock});
  if (n < 1) return trSuccess;
  TFrame request = MakeRequest(WriteCommand(eeprom), BlockAddress(first, eeprom));
  request[FrameCount] = static_cast<std::uint8_t>(n);
  // Only the range is programmed: a flash byte of FFh is left as it is.
  const std::uint8_t* from = data - (offset - first);
  for (int i = 0; i < n; ++i)
    request[FrameData + i] = first + i < RangeStart() ? 0xFF : from[i];
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError) {
    const int reached = static_cast<int>(GetLong(reply, FrameAddress));
    Services().AddMessage(Format("Address: %4.4xh", {reached - MemoryFrame->BaseAddress - 1}));
  }
  if (r != trSuccess) return r;
  const int done = reply[FrameCount];
  if (done < 1 || done > n) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  offset = first + done;
  return trSuccess;
}

TTaskResult TAtmelIsp::WritePage(int offset, const std::uint8_t* data, int length) {
  const int start = RangeStart(), end = RangeEnd();
  int at = offset;
  while (at < offset + length) {
    const int n = std::min<int>(AtmelMaxBlock, offset + length - at);
    TFrame request = MakeRequest(CmdAtmelLoadPage, static_cast<std::uint32_t>(at / 2));
    request[FrameCount] = static_cast<std::uint8_t>(n);
    // Bytes outside the range load as FFh, which leaves them unprogrammed.
    for (int i = 0; i < n; ++i)
      request[FrameData + i] = at + i < start || at + i > end ? 0xFF : data[at - offset + i];
    TFrame reply{};
    const TTaskResult r = Link().SendCommand(request, reply, true);
    if (r != trSuccess) return r;
    const int taken = reply[FrameCount];
    // The buffer is loaded in words: an odd or larger count would shift the rest.
    if (taken < 1 || taken > n || (taken & 1)) {
      Link().ReportResult(trDevFrameError);
      return trDevFrameError;
    }
    at += taken;
  }
  TFrame request = MakeRequest(CmdAtmelWritePage, static_cast<std::uint32_t>(offset / 2));
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError) {
    const int reached = static_cast<int>(GetLong(reply, FrameAddress));
    Services().AddMessage(Format("Address: %4.4xh", {reached - 1}));
  }
  return r;
}

TTaskResult TAtmelIsp::ProgramLoop() {
  TTaskForm& task = TaskForm();
  const bool paged = !EepromSelected() && BPSector != 0;
  const int pageBytes = 2 * static_cast<int>(BPSector);
  int offset = RangeStart();
  const int end = RangeEnd();
  while (offset <= end && !task.UserBreak) {
    TTaskResult r;
    if (paged) {
      const int page = offset - offset % pageBytes;
      // WritePage reads only the bytes inside the range.
      r = WritePage(page, XHexEdit->Data() + page, pageBytes);
      offset = page + pageBytes;
    } else {
      r = WriteBlock(offset, XHexEdit->Data() + offset, BlockSize);
    }
    if (r != trSuccess) return r; // the link has counted it
    task.ShowProgress(offset);
    Services().ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TAtmelIsp::DeviceProgram() {
  if (!PrepareRange()) return trDevError;
  return Connected([this] {
    const TTaskResult r = CheckSignature();
    return r == trSuccess ? ProgramLoop() : r;
  });
}

TTaskResult TAtmelIsp::DeviceRead() {
  return ReadRange();
}

TTaskResult TAtmelIsp::DeviceVerify() {
  return CheckRange(AgainstBuffer());
}

TTaskResult TAtmelIsp::DeviceBlankCheck() {
  return CheckRange(ErasedByte());
}

TTaskResult TAtmelIsp::ProgramFuseBits() {
  Services().AddMessage(Name + " has no fuse bits");
  Services().AddError();
  return trDevError;
}

TTaskResult TAtmelIsp::ReadFuseBits() {
  return ProgramFuseBits();
}

TTaskResult TAtmelIsp::ReadLockBits() {
  Services().AddMessage(Name + ": the lock bits cannot be read");
  Services().AddError();
  return trDevError;
}

TTaskResult TAtmelIsp::ReadCalibration() {
  Services().AddMessage(Name + " has no calibration byte");
  Services().AddError();
  return trDevError;
}

TTaskResult TAtmelIsp::ChipErase() {
  std::uint8_t answer = 0;
  const TTaskResult r = Query(0xAC, 0x80, 0x00, answer);
  if (r == trSuccess) WaitMs(e2Tera);
  return r;
}

std::string TAtmelIsp::RegisterText(const std::uint8_t* bytes, int count) {
  return HexBytes(bytes, count, ",") + (count == 1 ? "h" : "");
}

bool TAtmelIsp::LayoutUsesByte(int layout, int byteIndex) {
  const TConfig* config = ConfigReg().Layout(layout);
  if (!config) return false;
  return std::any_of(config->Items.begin(), config->Items.end(),
                     [byteIndex](const TConfigItems& item) { return item.ByteIndex == byteIndex; });
}

TConfigImage TAtmelIsp::DialogImage(int layout, const TConfigImage& own) const {
  if (DialogLayout != layout || ConfigReg().CurrentLayout() != layout) return own;
  ConfigReg().ApplyChoices();
  return ConfigReg().GetImage();
}

void TAtmelIsp::ShowReadImage(int layout, TConfigImage& own, const TConfigImage& read) {
  own = read;
  if (DialogLayout == layout && ConfigReg().CurrentLayout() == layout) {
    ConfigReg().SetImage(read);
    ConfigReg().ShowImage(); // an open dialog redraws its rows
  }
}

bool TAtmelIsp::ConfirmDangerousFuses(const TConfigImage& image, int layout) const {
  const TConfig* config = ConfigReg().Layout(layout);
  if (!config) return true;
  std::string danger;
  for (const TConfigItems& item : config->Items) {
    const int bit = (image[item.ByteIndex] >> item.Bit) & 1;
    // Fuse bits read 0 when programmed.
    if (item.Name == "SPIEN" && bit == 1)
      danger += "SPIEN unprogrammed disables serial programming. ";
    if (item.Name == "RSTDISBL" && bit == 0)
      danger += "RSTDISBL programmed turns the RESET pin into an I/O pin. ";
  }
  if (danger.empty()) return true;
  return Services().AskYesNo("Fuse Bits", danger + "The part can then no longer be programmed "
                                                   "through this connector. Program these fuse "
                                                   "bits anyway?") == TAnswer::Yes;
}

void TAtmelIsp::DeviceFuseBits(void* sender) {
  (void)sender;
  if (FuseBitsOption == 0) return;
  ConfigReg().SetImage(FuseImage);
  DialogLayout = FuseBitsOption;
  ShowConfigRegDialog(
      FuseBitsOption, [this] { FuseBitsProgramClick(); }, [this] { FuseBitsReadClick(); });
  DialogLayout = 0;
  // The dialog applied its choices when it closed.
  if (ConfigReg().CurrentLayout() == FuseBitsOption) FuseImage = ConfigReg().GetImage();
}

void TAtmelIsp::DeviceLockBits(void* sender) {
  (void)sender;
  if (LockBitsOption == 0) return;
  ConfigReg().SetImage(LockImage);
  DialogLayout = LockBitsOption;
  std::function<void()> read;
  if (!e2Opr.Contains(oLockBitsWriteOnly)) read = [this] { LockBitsReadClick(); };
  ShowConfigRegDialog(
      LockBitsOption, [this] { LockBitsProgramClick(); }, read);
  DialogLayout = 0;
  if (ConfigReg().CurrentLayout() == LockBitsOption) LockImage = ConfigReg().GetImage();
}

TTaskResult TAtmelIsp::ReadBtnClick() {
  return Run(oprRead, [this] { return DeviceRead(); });
}
TTaskResult TAtmelIsp::ProgramBtnClick() {
  return Run(oprProgram, [this] { return DeviceProgram(); });
}
TTaskResult TAtmelIsp::VerifyBtnClick() {
  return Run(oprVerify, [this] { return DeviceVerify(); });
}
TTaskResult TAtmelIsp::BlankCheckBtnClick() {
  return Run(oprBlank, [this] { return DeviceBlankCheck(); });
}
TTaskResult TAtmelIsp::ChipEraseBtnClick() {
  return Run(oprErase, [this] {
    if (!PrepareRange()) return trDevError;
    return Connected([this] {
      const TTaskResult r = CheckSignature();
      return r == trSuccess ? ChipErase() : r;
    });
  });
}
TTaskResult TAtmelIsp::FuseBitsProgramClick() {
  return Run(
      oprFuseBitsProgram, [this] { return ProgramFuseBits(); }, false);
}
TTaskResult TAtmelIsp::FuseBitsReadClick() {
  return Run(
      oprFuseBitsRead, [this] { return ReadFuseBits(); }, false);
}
TTaskResult TAtmelIsp::LockBitsProgramClick() {
  return Run(
      oprLockBitsProgram, [this] { return ProgramLockBits(); }, false);
}
TTaskResult TAtmelIsp::LockBitsReadClick() {
  return Run(
      oprLockBitsRead, [this] { return ReadLockBits(); }, false);
}
TTaskResult TAtmelIsp::CalibrationBtnClick() {
  // Reading the calibration bytes is a read: its result line says so.
  return Run(
      oprRead, [this] { return ReadCalibration(); }, false);
}
