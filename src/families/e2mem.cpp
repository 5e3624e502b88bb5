#include "families/e2mem.h"

#include <algorithm>
#include <functional>

#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/framedpage.h"
#include "link/protocol/serialmemframe.h"
#include "shell/appservices.h"

TE2MEM::TE2MEM(const TDevInfo& info) : TFramedDevice(info) {
  Module = tmEEPROM;
}

void TE2MEM::ProcessMessages() const {
  Services().ProcessMessages();
}

void TE2MEM::SetPinNames(const std::array<std::string, 9>& names) {
  if (ConnectionFrame) ConnectionFrame->SetPinNames(names);
}

void TE2MEM::WireButtons() {
  Te2memoryFrame& f = *MemoryFrame;
  const auto onPage = [this](TTaskResult (TE2MEM::*click)()) { return OnPage(click); };
  f.ReadBtn.OnClick = onPage(&TE2MEM::ReadBtnClick);
  f.ProgramBtn.OnClick = onPage(&TE2MEM::ProgramBtnClick);
  f.VerifyBtn.OnClick = onPage(&TE2MEM::VerifyBtnClick);
  f.BlankCheckBtn.OnClick = onPage(&TE2MEM::BlankCheckBtnClick);
  f.EraseBtn.OnClick = onPage(&TE2MEM::EraseBtnClick);
  f.ReadStatusRegisterBtn.OnClick = onPage(&TE2MEM::ReadStatusRegisterBtnClick);
  f.WriteStatusRegisterBtn.OnClick = onPage(&TE2MEM::WriteStatusRegisterBtnClick);
  f.ClearProtectRegisterBtn.OnClick = onPage(&TE2MEM::ClearProtectionRegisterBtnClick);
  BindProgramModifiedOnly();
}

void TE2MEM::SetModule(TDevicePage* page) {
  TDevice::SetModule(page);
  if (!TakePage()) return;
  Te2memoryFrame& f = *MemoryFrame;
  f.SetCapacities(static_cast<int>(MemCap), static_cast<int>(e2cap));
  FramedPage->ProgramModifiedOnly = f.ProgramModifiedOnlyCheck.Checked;
  f.ProgramModifiedOnlyCheck.Enabled = true;
  f.ClearProtectRegisterBtn.Visible = false;
  f.ReadStatusRegisterBtn.Caption = "Read Status Register";
  f.WriteStatusRegisterBtn.Caption = "Write Status Register";
  WireButtons();
  SetPinNames({"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3", "RESET", "PD4", "Vdd"});
  f.RangeStart = 0;
  f.RangeEnd = static_cast<int>(e2cap) - 1;
  f.ShowRange();
  ShowBufferTo(f.RangeEnd);
  const bool test = e2Opr.Contains(oTestConnection);
  ConnectionFrame->TestConnectionBtn.Visible = test;
  ConnectionFrame->ContinuousCheck.Visible = test;
}

TTaskResult TE2MEM::Run(TE2Operation operation, std::function<TTaskResult()> task, bool withRange) {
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

TFrame TE2MEM::ConnectFrame(std::uint16_t command, std::uint8_t byte13, std::uint8_t byte14) const {
  TFrame request = MakeRequest(command);
  // The module's fields are bytes: a longer time saturates rather than wrapping
  // into a short one (300 ms would otherwise become 44 ms).
  const auto byteOf = [](std::uint32_t v) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 0xFF));
  };
  request[ConnPowerSetup] = byteOf(PowerSetupTime / 10u);
  request[ConnWriteTime] = byteOf(e2Tw / 1000u);
  request[ConnCycle] = byteOf(e2Tc);
  request[ConnOrg] = e2org;
  request[ConnAddressLength] = e2len;
  request[ConnByte13] = byte13;
  request[ConnByte14] = byte14;
  if (ConnectionFrame) TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, 0, 0);
  return request;
}

TTaskResult TE2MEM::SendConnectFrame(std::uint16_t command, std::uint8_t byte13,
                                     std::uint8_t byte14) {
  TFrame request = ConnectFrame(command, byte13, byte14);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  if (ConnectionFrame) ConnectionFrame->ShowPinResults(results, true);
  return r;
}

TTaskResult TE2MEM::SendBlockCommand(TFrame& request, TFrame& reply, std::uint8_t asked,
                                     std::uint8_t& done) {
  reply.fill(0);
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  // A count the request did not ask for would copy past the block or never
  // advance; it is a frame error.
  if (reply[FrameCount] == 0 || reply[FrameCount] > asked) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  done = reply[FrameCount];
  return trSuccess;
}

TTaskResult TE2MEM::ReadBlock(int& address, std::uint8_t* buffer) {
  const int left = RangeEnd() - address + 1;
  if (left < 1) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(MaxBlock, left));
  TFrame request = MakeRequest(ReadCommand(), BlockAddress(address));
  request[FrameCount] = count;
  TFrame reply{};
  std::uint8_t done = 0;
  const TTaskResult r = SendBlockCommand(request, reply, count, done);
  if (r != trSuccess) return r;
  std::copy_n(reply.begin() + FrameData, done, buffer);
  address += done;
  return trSuccess;
}

TTaskResult TE2MEM::WriteBlock(int& address, const std::uint8_t* data, std::uint8_t count) {
  const int left = RangeEnd() - address + 1;
  const int n = std::min<int>({count, left, MaxBlock});
  if (n < 1) return trSuccess; // nothing of the block is in the range
  TFrame request = MakeRequest(BlockWriteCommand(n), BlockAddress(address));
  request[FrameCount] = static_cast<std::uint8_t>(n);
  std::copy_n(data, n, request.begin() + FrameData);
  TFrame reply{};
  std::uint8_t done = 0;
  const TTaskResult r = SendBlockCommand(request, reply, static_cast<std::uint8_t>(n), done);
  if (r != trSuccess) return r;
  address += done;
  return trSuccess;
}

TTaskResult TE2MEM::DeviceRead() {
  return ReadRange();
}

TTaskResult TE2MEM::DeviceVerify() {
  return CheckRange(AgainstBuffer());
}

TTaskResult TE2MEM::VerifyModified() {
  return CheckRange(AgainstMarkedBytes());
}

TTaskResult TE2MEM::BlankCheck() {
  return CheckRange(ErasedByte());
}

TTaskResult TE2MEM::ProgramModified() {
  return ProgramMarked([this](int offset) {
    std::uint8_t count = 1;
    int address = MarkedBlock(offset, count);
    return WriteBlock(address, XHexEdit->Data() + address, count);
  });
}

int TE2MEM::MarkedBlock(int offset, std::uint8_t& count) const {
  count = e2org == 16 ? 2 : 1;
  return e2org == 16 ? (offset & ~1) : offset;
}

TTaskResult TE2MEM::DeviceProgram() {
  if (!PrepareRange()) return trDevError;
  return Connected([this] {
    TTaskResult r = ReadRangeEndFirst();
    if (r != trSuccess) return r;
    r = MemoryFrame->ProgramModifiedOnlyCheck.Checked ? ProgramModified() : WriteRange(WriteChunk);
    XHexEdit->RefreshView();
    return r;
  });
}

TTaskResult TE2MEM::ReadRangeEndFirst() {
  if (Alg != 1) return trSuccess;
  std::uint8_t scratch[64];
  int at = RangeEnd();
  return ReadBlock(at, scratch);
}

TTaskResult TE2MEM::WriteRange(std::uint8_t chunk, const std::function<int(int)>& align) {
  TTaskForm& task = TaskForm();
  int address = RangeStart();
  const int end = RangeEnd();
  while (address <= end && !task.UserBreak) {
    if (align) address = align(address);
    const TTaskResult r = WriteBlock(address, XHexEdit->Data() + address, chunk);
    if (r != trSuccess) return r;
    task.ShowProgress(address);
    ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TE2MEM::NotOffered() {
  // The panel hides what a family does not have; a caller that presses it
  // anyway gets a message and nothing reaches the module.
  Services().AddMessage(Name + " has no such operation");
  Services().AddError();
  return trDevError;
}

TTaskResult TE2MEM::ReadRegister(std::uint16_t command) {
  if (!PrepareRange()) return trDevError;
  return Connected([this, command] {
    TFrame request = MakeRequest(command);
    TFrame reply{};
    const TTaskResult r = Link().SendCommand(request, reply, true);
    if (r == trSuccess) MemoryFrame->SetRegisterValue(reply[FrameRegister]);
    return r;
  });
}

TTaskResult TE2MEM::WriteRegister(std::uint16_t command) {
  if (!PrepareRange()) return trDevError;
  return Connected([this, command] {
    TFrame request = MakeRequest(command);
    request[FrameRegister] = static_cast<std::uint8_t>(MemoryFrame->RegisterValue());
    TFrame reply{};
    return Link().SendCommand(request, reply, true);
  });
}

TTaskResult TE2MEM::SendErase(std::uint16_t command, std::uint32_t param) {
  if (!PrepareRange()) return trDevError;
  return Connected([this, command, param] {
    TFrame request = MakeRequest(command, param);
    TFrame reply{};
    return Link().SendCommand(request, reply, true);
  });
}

TTaskResult TE2MEM::ReadBtnClick() {
  return Run(oprRead, [this] { return DeviceRead(); });
}
TTaskResult TE2MEM::ProgramBtnClick() {
  return Run(oprProgram, [this] { return DeviceProgram(); });
}
TTaskResult TE2MEM::VerifyBtnClick() {
  return Run(oprVerify, [this] { return DeviceVerify(); });
}
TTaskResult TE2MEM::BlankCheckBtnClick() {
  return Run(oprBlank, [this] { return BlankCheck(); });
}
TTaskResult TE2MEM::EraseBtnClick() {
  return Run(oprErase, [this] { return EraseAll(); });
}
TTaskResult TE2MEM::ReadStatusRegisterBtnClick() {
  return Run(
      oprReadReg, [this] { return ReadStatusRegister(); }, false);
}
TTaskResult TE2MEM::WriteStatusRegisterBtnClick() {
  return Run(
      oprSaveReg, [this] { return WriteStatusRegister(); }, false);
}
TTaskResult TE2MEM::ClearProtectionRegisterBtnClick() {
  return Run(oprClearPrReg, [this] { return ClearProtectRegister(); });
}
