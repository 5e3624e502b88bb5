#include "families/mcufamily.h"

#include <algorithm>

#include "devices/configreg.h"
#include "devices/taskexec.h"
#include "editor/delphifmt.h"
#include "editor/xhexedit.h"
#include "link/protocol/blockframe.h"
#include "shell/appservices.h"

TMcuFamily::TMcuFamily(const TDevInfo& info, const TMcuTraits& traits)
    : TFramedDevice(info), McuTraits(traits) {
  Module = traits.Module;
}

void TMcuFamily::ReportWriteAddress(int offset) const {
  Services().AddMessage(Format("Address: %4.4xh", {offset}));
}

int TMcuFamily::BaseAddress() const {
  return MemoryFrame ? MemoryFrame->BaseAddress : 0;
}

std::vector<TDevice::TFileWindow> TMcuFamily::FileWindows() const {
  if (!MemoryFrame || !MemoryFrame->EEPROMSelected() || BaseAddress() <= 0) return {};
  return {{static_cast<std::uint64_t>(BaseAddress()),
           static_cast<std::uint64_t>(std::max(MemoryFrame->EepromCapacity, 0)), 0}};
}

int TMcuFamily::Oscillator() const {
  return MemoryFrame ? MemoryFrame->GetOscillator() : 0;
}

void TMcuFamily::ProcessMessages() const {
  Services().ProcessMessages();
}

void TMcuFamily::WireButtons() {
  THC05Frame& f = *MemoryFrame;
  const auto onPage = [this](auto click) { return OnPage(click); };
  f.ReadBtn.OnClick = onPage(&TMcuFamily::ReadBtnClick);
  f.ProgramBtn.OnClick = onPage(&TMcuFamily::ProgramBtnClick);
  f.VerifyBtn.OnClick = onPage(&TMcuFamily::VerifyBtnClick);
  f.BlankCheckBtn.OnClick = onPage(&TMcuFamily::BlankCheckBtnClick);
  f.LockoutDisableBtn.OnClick = onPage(&TMcuFamily::LockoutDisableBtnClick);
  f.LockoutEnableBtn.OnClick = onPage(&TMcuFamily::LockoutEnableBtnClick);
  f.EEPROMRadio.OnClick = onPage(&TMcuFamily::UpdateRange);
  f.AllMemRadio.OnClick = onPage(&TMcuFamily::UpdateRange);
  BindProgramModifiedOnly();
  ConnectionFrame->TestConnectionBtn.OnClick = onPage(&TMcuFamily::TestConnectionBtn);
}

void TMcuFamily::SetModule(TDevicePage* page) {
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
  f.BlankCheckBtn.Visible = McuTraits.OffersBlankCheck;
  f.OscillatorEnabled = !e2Opr.Contains(oNoOscillator);
  f.SetAutoOffered(!e2Opr.Contains(oNoAutoBaud));
  // Without "Auto" the box starts at the row's crystal, so the part answers
  // out of the box.
  if (!f.AutoOffered() && XFreq > 0) f.SetOscillatorText(std::to_string(XFreq));
  UpdateRange();
  ConnectionFrame->SetPinNames(McuTraits.PinNames);
  ConnectionFrame->Changed();
}

void TMcuFamily::UpdateRange() {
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

bool TMcuFamily::PrepareFor(bool withRange) {
  if (!PanelsReady()) return false;
  if (McuTraits.NeedsOscillator && Oscillator() <= 0) {
    // The bit rate follows from the oscillator; nothing is sent without one.
    Services().AddMessage(Name + ": \"Auto\" is not available for this device; choose the "
                                 "oscillator frequency in kHz");
    Services().AddError();
    return false;
  }
  if (!withRange) return true;
  return RangeReady(MemoryFrame->EndLimit());
}

TTaskResult TMcuFamily::Connected(const std::function<TTaskResult()>& connect,
                                  const std::function<TTaskResult()>& work) {
  return Session(connect, work);
}

TTaskResult TMcuFamily::Run(TE2Operation operation, std::function<TTaskResult()> task,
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

TTaskResult TMcuFamily::DownloadTalker(const TTalker& talker) {
  if (!talker.Data) return trUSBError;
  const bool ok = Link().VendorRequestOut(0xA0, TalkerRamAddress, 0, talker.Data,
                                          static_cast<std::uint16_t>(talker.Length()));
  return ok ? trSuccess : trUSBError;
}

TTaskResult TMcuFamily::TestConnection() {
  TTaskForm& task = TaskForm();
  TTaskResult r = trDevTimeout;
  if (!PrepareFor(false)) return trDevError;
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

TTaskResult TMcuFamily::ReadAt(std::uint32_t address, std::uint8_t count, std::uint8_t* buffer,
                               std::uint8_t& done) {
  TFrame request = MakeRequest(McuTraits.Blocks.Read, address);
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

TTaskResult TMcuFamily::ReadBlock(int& offset, std::uint8_t* buffer) {
  const int left = RangeEnd() - offset + 1;
  if (left < 1) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(McuTraits.Blocks.MaxRead, left));
  std::uint8_t done = 0;
  const TTaskResult r =
      ReadAt(static_cast<std::uint32_t>(BaseAddress() + offset), count, buffer, done);
  if (r != trSuccess) return r;
  offset += done;
  return trSuccess;
}

TTaskResult TMcuFamily::WriteBlock(int& offset, const std::uint8_t* data, int count) {
  const int n = std::min<int>({count, RangeEnd() - offset + 1, static_cast<int>(McuTraits.Blocks.MaxRead)});
  if (n < 1) return trSuccess;
  TFrame request = MakeRequest(McuTraits.Blocks.Write, static_cast<std::uint32_t>(BaseAddress() + offset));
  TBlockFrame::Put(request.data(), static_cast<std::uint8_t>(n), data);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError) {
    const int at = static_cast<int>(TBlockFrame::Address(reply.data())) - BaseAddress();
    ReportWriteAddress(McuTraits.Blocks.ErrorPastByte ? at - 1 : at);
  }
  if (r != trSuccess) return r;
  if (!TBlockFrame::CountSound(reply.data(), n)) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  offset += TBlockFrame::Count(reply.data());
  return trSuccess;
}

TTaskResult TMcuFamily::DeviceRead() {
  return ReadRange();
}

TTaskResult TMcuFamily::VerifyModified() {
  return CheckRange(AgainstMarkedBytes());
}

TTaskResult TMcuFamily::DeviceVerify() {
  return CheckRange(AgainstBuffer());
}

TTaskResult TMcuFamily::DeviceBlankCheck() {
  return CheckRange(ErasedTo(McuTraits.Blank));
}

TTaskResult TMcuFamily::ProgramModified() {
  return ProgramMarked([this](int offset) {
    int at = offset;
    return WriteBlock(at, XHexEdit->Data() + offset, 1);
  });
}

TTaskResult TMcuFamily::ProgramRange() {
  return WalkRange(
      [this](int& offset) { return WriteBlock(offset, XHexEdit->Data() + offset, McuTraits.WriteChunk); });
}

TTaskResult TMcuFamily::DeviceProgram() {
  if (!PrepareRange()) return trDevError;
  return Connected([this] { return ConnectWrite(); },
                   [this] {
                     return MemoryFrame->ProgramModifiedOnlyCheck.Checked ? ProgramModified()
                                                                          : ProgramRange();
                   });
}

int TMcuFamily::ConfigRegisterAddress() const {
  TConfigReg& reg = ConfigReg();
  if (reg.CurrentLayout() != ConfigOption) reg.SelectLayout(ConfigOption);
  const TConfig* layout = reg.Current();
  return layout && !layout->Items.empty() ? layout->Items.front().Address : -1;
}

TTaskResult TMcuFamily::AtRegister(int address, const std::function<TTaskResult()>& work) {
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

int TMcuFamily::ConfigRegisterTarget() {
  const int address = ConfigRegisterAddress();
  if (address < 0) {
    Services().AddMessage(Name + " has no configuration register");
    Services().AddError();
    return -1;
  }
  return PrepareFor(false) ? address : -1;
}

TTaskResult TMcuFamily::ReadConfigRegister() {
  const int address = ConfigRegisterTarget();
  if (address < 0) return trDevError;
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
                     ConfigReg().ShowImage(); // tells the dialog's rows itself
                     Services().AddMessage(
                         Format("Config Register: %2.2xh", {static_cast<int>(value)}));
                     return r;
                   });
}

TTaskResult TMcuFamily::ProgramConfigRegister() {
  const int address = ConfigRegisterTarget();
  if (address < 0) return trDevError;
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

void TMcuFamily::DeviceConfigRegister(void* sender) {
  (void)sender;
  if (ConfigOption == 0) return;
  TConfigImage image = ConfigReg().GetImage();
  image[0] = 0xFF;
  ConfigReg().SetImage(image);
  ShowConfigRegDialog(
      ConfigOption, [this] { ConfigRegProgramClick(); }, [this] { ConfigRegReadClick(); });
}

TTaskResult TMcuFamily::ReadBtnClick() {
  return Run(oprRead, [this] { return DeviceRead(); });
}
TTaskResult TMcuFamily::ProgramBtnClick() {
  return Run(oprProgram, [this] { return DeviceProgram(); });
}
TTaskResult TMcuFamily::VerifyBtnClick() {
  return Run(oprVerify, [this] { return DeviceVerify(); });
}
TTaskResult TMcuFamily::BlankCheckBtnClick() {
  return Run(oprBlank, [this] { return DeviceBlankCheck(); });
}
TTaskResult TMcuFamily::LockoutDisableBtnClick() {
  return Run(oprBDMLockoutDisable, [this] { return LockoutDisable(); });
}
TTaskResult TMcuFamily::LockoutEnableBtnClick() {
  return Run(oprBDMLockoutEnable, [this] { return LockoutEnable(); });
}
TTaskResult TMcuFamily::ConfigRegReadClick() {
  return Run(oprReadConfigReg, [this] { return ReadConfigRegister(); });
}
TTaskResult TMcuFamily::ConfigRegProgramClick() {
  return Run(oprProgramConfigReg, [this] { return ProgramConfigRegister(); });
}
TTaskResult TMcuFamily::TestConnectionBtn() {
  return TaskForm().Execute(
      oprTestConnection, Name, [this] { return TestConnection(); }, Module, RangeEnd(), -1);
}
