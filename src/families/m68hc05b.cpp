#include "families/m68hc05b.h"

#include <algorithm>

#include "devices/configreg.h"
#include "devices/taskexec.h"
#include "editor/delphifmt.h"
#include "editor/xhexedit.h"
#include "link/protocol/blockframe.h"
#include "shell/appservices.h"

TMC68HC05B::TMC68HC05B(const TDevInfo& info) : TFramedDevice(info) {
  Module = tmMotorola;
  ReadTalker = TalkerOf(TTalkerFamily::HC05B, false, 57);
  WriteTalker = TalkerOf(TTalkerFamily::HC05B, true, 128);
}

void ReportWriteAddress(int offset) {
  Services().AddMessage(Format("Address: %4.4xh", {offset}));
}

int TMC68HC05B::BaseAddress() const {
  return MemoryFrame ? MemoryFrame->BaseAddress : 0;
}

std::vector<TDevice::TFileWindow> TMC68HC05B::FileWindows() const {
  if (!MemoryFrame || !MemoryFrame->EEPROMSelected() || BaseAddress() <= 0) return {};
  return {{static_cast<std::uint64_t>(BaseAddress()),
           static_cast<std::uint64_t>(std::max(MemoryFrame->EepromCapacity, 0)), 0}};
}

int TMC68HC05B::Oscillator() const {
  return MemoryFrame ? MemoryFrame->GetOscillator() : 0;
}

void TMC68HC05B::ProcessMessages() {
  Services().ProcessMessages();
}

std::array<std::string, 9> TMC68HC05B::PinNames() const {
  return {"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3", "RESET", "PD4", "Vdd"};
}

void TMC68HC05B::WireButtons() {
  THC05Frame& f = *MemoryFrame;
  TFramedPage* page = FramedPage;
  const auto onPage = [this](auto click) { return OnPage(click); };
  f.ReadBtn.OnClick = onPage(&TMC68HC05B::ReadBtnClick);
  f.ProgramBtn.OnClick = onPage(&TMC68HC05B::ProgramBtnClick);
  f.VerifyBtn.OnClick = onPage(&TMC68HC05B::VerifyBtnClick);
  f.BlankCheckBtn.OnClick = onPage(&TMC68HC05B::BlankCheckBtnClick);
  f.LockoutDisableBtn.OnClick = onPage(&TMC68HC05B::LockoutDisableBtnClick);
  f.LockoutEnableBtn.OnClick = onPage(&TMC68HC05B::LockoutEnableBtnClick);
  f.EEPROMRadio.OnClick = onPage(&TMC68HC05B::UpdateRange);
  f.AllMemRadio.OnClick = onPage(&TMC68HC05B::UpdateRange);
  f.ProgramModifiedOnlyCheck.OnClick = [page, &f] {
    page->ProgramModifiedOnly = f.ProgramModifiedOnlyCheck.Checked;
  };
  ConnectionFrame->TestConnectionBtn.OnClick = onPage(&TMC68HC05B::TestConnectionBtn);
}

void TMC68HC05B::SetModule(TDevicePage* page) {
  TDevice::SetModule(page);
  if (!TakePage()) return;
  THC05Frame& f = *MemoryFrame;
  f.SetCapacities(static_cast<int>(MemCap), static_cast<int>(e2cap));
  FramedPage->ProgramModifiedOnly = f.ProgramModifiedOnlyCheck.Checked;
  WireButtons();

  const bool test = e2Opr.Contains(oTestConnection);
  ConnectionFrame->TestConnectionBtn.Visible = test;
  ConnectionFrame->ContinuousCheck.Visible = test;

  // Areas. A part without EEPROM (and "All Memory" allowed) shows All Memory:
  // a disabled radio button is never left selected.
  const bool eeprom = e2Opr.Contains(oEEPROM);
  const bool allMemory = !e2Opr.Contains(oNoAllMemory);
  f.EEPROMRadio.Enabled = eeprom;
  f.AllMemRadio.Enabled = allMemory;
  const bool showEeprom = eeprom || !allMemory;
  f.EEPROMRadio.Checked = showEeprom;
  f.AllMemRadio.Checked = !showEeprom;

  const bool lockout = e2Opr.Contains(oBDMLockoutDisable);
  f.LockoutDisableBtn.Visible = lockout;
  f.LockoutEnableBtn.Visible = lockout;
  f.BlankCheckBtn.Visible = OffersBlankCheck();
  f.OscillatorEnabled = !e2Opr.Contains(oNoOscillator);
  f.SetAutoOffered(!e2Opr.Contains(oNoAutoBaud));
  // Without "Auto" the box starts at the row's crystal, so the part answers
  // out of the box.
  if (!f.AutoOffered() && XFreq > 0) f.SetOscillatorText(std::to_string(XFreq));
  UpdateRange();
  ConnectionFrame->SetPinNames(PinNames());
  ConnectionFrame->Changed();
}

void TMC68HC05B::UpdateRange() {
  if (!MemoryFrame) return;
  THC05Frame& f = *MemoryFrame;
  f.RangeStart = 0;
  const bool eeprom = f.EEPROMSelected();
  f.ProgramBtn.Enabled = eeprom;
  f.BlankCheckBtn.Enabled = eeprom;
  f.BaseAddress = eeprom ? static_cast<int>(e2Start) : 0;
  f.RangeEnd = (eeprom ? f.EepromCapacity : f.MemCapacity) - 1;
  f.ShowRange();
  if (f.RangeEnd >= 0) ShowBufferTo(f.RangeEnd);
}

bool TMC68HC05B::Prepare(bool withRange) {
  if (!PanelsReady()) return false;
  if (NeedsOscillator() && Oscillator() <= 0) {
    // The bit rate follows from the oscillator; nothing is sent without one.
    Services().AddMessage(Name + ": \"Auto\" is not available for this device; choose the "
                                 "oscillator frequency in kHz");
    Services().AddError();
    return false;
  }
  if (!withRange) return true;
  const int start = RangeStart(), end = RangeEnd();
  if (start < 0 || end < start || end >= MemoryFrame->EndLimit()) {
    Services().AddMessage("Invalid range " + HexText(start) + " - " + HexText(end) + " for " +
                          Name);
    Services().AddError();
    return false;
  }
  XHexEdit->GrowTo(end);
  return true;
}

TTaskResult TMC68HC05B::Connected(const std::function<TTaskResult()>& connect,
                                  const std::function<TTaskResult()>& work) {
  return Session(connect, work);
}

TTaskResult TMC68HC05B::Run(TE2Operation operation, std::function<TTaskResult()> task,
                            bool withRange) {
  // A program is checked by reading the same range back (the user's option).
  TTaskForm::TTask verify;
  if (operation == oprProgram)
    verify = [this] {
      return MemoryFrame && MemoryFrame->ProgramModifiedOnlyCheck.Checked ? VerifyModified()
                                                                          : DeviceVerify();
    };
  return TaskForm().Execute(operation, Name, std::move(task), Module, RangeEnd(),
                            withRange ? RangeStart() : -1, std::move(verify));
}

TTaskResult TMC68HC05B::DownloadTalker(const TTalker& talker) {
  if (!talker.Data) return trUSBError;
  const bool ok = Link().VendorRequestOut(0xA0, TalkerRamAddress, 0, talker.Data,
                                          static_cast<std::uint16_t>(talker.Length()));
  return ok ? trSuccess : trUSBError;
}

TTaskResult TMC68HC05B::SendConnect(std::uint16_t command, std::uint8_t byte2) {
  TFrame request = MakeRequest(command, 0, byte2);
  request[MotPowerSetup] =
      static_cast<std::uint8_t>(std::min<std::uint32_t>(PowerSetupTime / 10u, 0xFF));
  request[MotReset0] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
  request[MotReset1] = static_cast<std::uint8_t>(ResetTime1 & 0xFF);
  TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, MotBootVoltsLow, MotBootVoltsHigh);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  ConnectionFrame->ShowPinResults(results, true);
  return r;
}

TTaskResult TMC68HC05B::SendStart(std::uint16_t command, std::uint8_t size, TFrame& reply) {
  TFrame request = MakeRequest(command);
  request[MotTalkerLength] = size;
  reply.fill(0);
  return Link().SendCommand(request, reply, true);
}

TTaskResult TMC68HC05B::ConnectRead() {
  const float rate = BitRateOf(Oscillator());
  if (DownloadTalker(ReadTalker) != trSuccess) return trUSBError;
  TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  if (!Link().StartSerialLink(3000, rate)) return trUSBError;
  TFrame reply{};
  r = SendStart(CmdMotStartTalker, ReadTalker.Size, reply);
  if (r != trSuccess) return r;
  // The talker's first read tells that it runs; the bytes are not kept.
  std::uint8_t scratch[MotMaxRead];
  std::uint8_t done = 0;
  return ReadAt(0x51, 4, scratch, done);
}

TTaskResult TMC68HC05B::ConnectWrite() {
  const float rate = BitRateOf(Oscillator());
  if (!Link().StartSerialLink(3000, rate)) return trUSBError;
  if (DownloadTalker(WriteTalker) != trSuccess) return trUSBError;
  const TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  TFrame reply{};
  return SendStart(CmdMotStartTalker, WriteTalker.Size, reply);
}

TTaskResult TMC68HC05B::TestConnectionOnce() {
  const float rate = BitRateOf(Oscillator());
  if (!Link().StartSerialLink(100, rate)) return trUSBError;
  if (DownloadTalker(WriteTalker) != trSuccess) return trUSBError;
  TTaskResult r = SendConnect(CmdMotConnect);
  if (r != trSuccess) return r;
  TFrame reply{};
  r = SendStart(CmdMotStartTalker, WriteTalker.Size, reply);
  if (r != trSuccess) return r;
  // The test write puts back the byte that is there: a user's EEPROM byte
  // survives the test.
  int offset = TestWriteOffset();
  std::uint8_t kept = 0xFF, done = 0;
  r = ReadAt(static_cast<std::uint32_t>(BaseAddress() + offset), 1, &kept, done);
  if (r != trSuccess) return r;
  return WriteBlock(offset, &kept, 1);
}

TTaskResult TMC68HC05B::TestConnection() {
  TTaskForm& task = TaskForm();
  TTaskResult r = trDevTimeout;
  if (!Prepare(false)) return trDevError;
  for (int attempt = 1;; ++attempt) {
    r = TestConnectionOnce();
    task.ShowCount(attempt, true);
    ProcessMessages();
    if (r == trSuccess || task.UserBreak) break;
    if (!ConnectionFrame->ContinuousCheck.Checked) break;
  }
  // Continuous: the attempts before the chip answered were waits for it, and
  // their lines stay in the panel; the test itself succeeded.
  if (r == trSuccess && ConnectionFrame->ContinuousCheck.Checked) task.ErrorCount = 0;
  ReleaseTarget();
  return r;
}

TTaskResult TMC68HC05B::ReadAt(std::uint32_t address, std::uint8_t count, std::uint8_t* buffer,
                               std::uint8_t& done) {
  TFrame request = MakeRequest(Blocks.Read, address);
  TBlockFrame::Put(request.data(), count);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  if (!TBlockFrame::CountSound(reply.data(), count)) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  done = TBlockFrame::Count(reply.data());
  std::copy_n(TBlockFrame::Data(reply.data()), done, buffer);
  return trSuccess;
}

TTaskResult TMC68HC05B::ReadBlock(int& offset, std::uint8_t* buffer) {
  const int left = RangeEnd() - offset + 1;
  if (left < 1) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(Blocks.MaxRead, left));
  std::uint8_t done = 0;
  const TTaskResult r =
      ReadAt(static_cast<std::uint32_t>(BaseAddress() + offset), count, buffer, done);
  if (r != trSuccess) return r;
  offset += done;
  return trSuccess;
}

TTaskResult TMC68HC05B::WriteBlock(int& offset, const std::uint8_t* data, int count) {
  const int n = std::min<int>({count, RangeEnd() - offset + 1, static_cast<int>(Blocks.MaxRead)});
  if (n < 1) return trSuccess;
  TFrame request = MakeRequest(Blocks.Write, static_cast<std::uint32_t>(BaseAddress() + offset));
  TBlockFrame::Put(request.data(), static_cast<std::uint8_t>(n), data);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError) {
    const int at = static_cast<int>(TBlockFrame::Address(reply.data())) - BaseAddress();
    ReportWriteAddress(Blocks.ErrorPastByte ? at - 1 : at);
  }
  if (r != trSuccess) return r;
  if (!TBlockFrame::CountSound(reply.data(), n)) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  offset += TBlockFrame::Count(reply.data());
  return trSuccess;
}

TTaskResult TMC68HC05B::DeviceRead() {
  if (!Prepare()) return trDevError;
  return Connected([this] { return ConnectRead(); },
                   [this] {
                     return ReadRangeInto([this](int& offset, std::uint8_t* into) {
                       return ReadBlock(offset, into);
                     });
                   });
}

TTaskResult TMC68HC05B::ReadAndCheck(const std::function<void(int, std::uint8_t)>& check) {
  if (!Prepare()) return trDevError;
  return Connected(
      [this] { return ConnectRead(); },
      [this, &check] {
        return ReadRangeChecked(
            Blocks.MaxRead,
            [this](int& offset, std::uint8_t* block) { return ReadBlock(offset, block); }, check);
      });
}

TTaskResult TMC68HC05B::VerifyModified() {
  return ReadAndCheck(AgainstMarkedBytes());
}

TTaskResult TMC68HC05B::DeviceVerify() {
  return ReadAndCheck(AgainstBuffer());
}

TTaskResult TMC68HC05B::DeviceBlankCheck() {
  // An erased EEPROM byte reads FFh on these parts.
  return ReadAndCheck(ErasedByte);
}

TTaskResult TMC68HC05B::ProgramModified() {
  return ProgramMarked([this](int offset) {
    int at = offset;
    return WriteBlock(at, XHexEdit->Data() + offset, 1);
  });
}

TTaskResult TMC68HC05B::ProgramRange() {
  return WalkRange(
      [this](int& offset) { return WriteBlock(offset, XHexEdit->Data() + offset, WriteChunk); });
}

TTaskResult TMC68HC05B::DeviceProgram() {
  if (!Prepare()) return trDevError;
  return Connected([this] { return ConnectWrite(); },
                   [this] {
                     return MemoryFrame->ProgramModifiedOnlyCheck.Checked ? ProgramModified()
                                                                          : ProgramRange();
                   });
}

int TMC68HC05B::ConfigRegisterAddress() const {
  TConfigReg& reg = ConfigReg();
  if (reg.CurrentLayout() != ConfigOption) reg.SelectLayout(ConfigOption);
  const TConfig* layout = reg.Current();
  return layout && !layout->Items.empty() ? layout->Items.front().Address : -1;
}

TTaskResult TMC68HC05B::AtRegister(int address, const std::function<TTaskResult()>& work) {
  THC05Frame& f = *MemoryFrame;
  const int base = f.BaseAddress, end = f.RangeEnd;
  f.RangeEnd = address;
  f.BaseAddress = 0;
  TaskForm().ShowProgress(address);
  const TTaskResult r = work();
  f.BaseAddress = base;
  f.RangeEnd = end;
  return r;
}

TTaskResult TMC68HC05B::ReadConfigRegister() {
  const int address = ConfigRegisterAddress();
  if (address < 0) {
    Services().AddMessage(Name + " has no configuration register");
    Services().AddError();
    return trDevError;
  }
  if (!Prepare(false)) return trDevError;
  return Connected([this] { return ConnectRead(); },
                   [this, address] {
                     std::uint8_t value = 0;
                     const TTaskResult r = AtRegister(address, [this, address, &value] {
                       int offset = address;
                       return ReadBlock(offset, &value);
                     });
                     if (r != trSuccess) {
                       Services().AddError();
                       return r;
                     }
                     TConfigImage image = ConfigReg().GetImage();
                     image[0] = value;
                     ConfigReg().SetImage(image);
                     ConfigReg().ShowImage();
                     if (ConfigReg().OnRowsChanged) ConfigReg().OnRowsChanged();
                     Services().AddMessage(
                         Format("Config Register: %2.2xh", {static_cast<int>(value)}));
                     return r;
                   });
}

TTaskResult TMC68HC05B::ProgramConfigRegister() {
  const int address = ConfigRegisterAddress();
  if (address < 0) {
    Services().AddMessage(Name + " has no configuration register");
    Services().AddError();
    return trDevError;
  }
  if (!Prepare(false)) return trDevError;
  return Connected([this] { return ConnectWrite(); },
                   [this, address] {
                     ConfigReg().ApplyChoices();
                     TConfigImage image = ConfigReg().GetImage();
                     const std::uint8_t value = image[0];
                     const TTaskResult r = AtRegister(address, [this, address, value] {
                       int offset = address;
                       return WriteBlock(offset, &value, 1);
                     });
                     if (r != trSuccess) {
                       Services().AddError();
                       return r;
                     }
                     ConfigReg().SetImage(image);
                     return r;
                   });
}

void TMC68HC05B::DeviceConfigRegister(void* sender) {
  (void)sender;
  if (ConfigOption == 0) return;
  TConfigImage image = ConfigReg().GetImage();
  image[0] = 0xFF;
  ConfigReg().SetImage(image);
  ShowConfigRegDialog(
      ConfigOption, [this] { ConfigRegProgramClick(); }, [this] { ConfigRegReadClick(); });
}

TTaskResult TMC68HC05B::ReadBtnClick() {
  return Run(oprRead, [this] { return DeviceRead(); });
}
TTaskResult TMC68HC05B::ProgramBtnClick() {
  return Run(oprProgram, [this] { return DeviceProgram(); });
}
TTaskResult TMC68HC05B::VerifyBtnClick() {
  return Run(oprVerify, [this] { return DeviceVerify(); });
}
TTaskResult TMC68HC05B::BlankCheckBtnClick() {
  return Run(oprBlank, [this] { return DeviceBlankCheck(); });
}
TTaskResult TMC68HC05B::LockoutDisableBtnClick() {
  return Run(oprBDMLockoutDisable, [this] { return LockoutDisable(); });
}
TTaskResult TMC68HC05B::LockoutEnableBtnClick() {
  return Run(oprBDMLockoutEnable, [this] { return LockoutEnable(); });
}
TTaskResult TMC68HC05B::ConfigRegReadClick() {
  return Run(oprReadConfigReg, [this] { return ReadConfigRegister(); });
}
TTaskResult TMC68HC05B::ConfigRegProgramClick() {
  return Run(oprProgramConfigReg, [this] { return ProgramConfigRegister(); });
}
TTaskResult TMC68HC05B::TestConnectionBtn() {
  return TaskForm().Execute(
      oprTestConnection, Name, [this] { return TestConnection(); }, Module, RangeEnd(), -1);
}
