#include "families/m68hc908.h"

#include <algorithm>
#include <cmath>

#include "devices/taskexec.h"
#include "editor/delphifmt.h"
#include "editor/xhexedit.h"
#include "families/familyregistry.h"
#include "link/linksettingsguard.h"
#include "shell/appservices.h"

TMC68HC908::TMC68HC908(const TDevInfo& info) : TMcuFamily(info, Traits908()) {}

TMcuTraits TMC68HC908::Traits908() {
  TMcuTraits t;
  // The monitor's rate is the baud box's, not the oscillator's.
  t.NeedsOscillator = false;
  t.PinNames = {"IRQ", "PTA0", "PTC3", "Unused", "Vss", "PTC0", "RESET", "PTC1", "Vdd"};
  return t;
}

void TMC68HC908::SetModule(TDevicePage* page) {
  TMcuFamily::SetModule(page);
  Thc908Frame* f = Frame();
  if (!f) return;
  TFramedPage* owner = FramedPage;
  // A button works on the page whose panel it is on, while that page still
  // has this device chosen (as the base wires Read, Verify and Program).
  const auto wire = [this, owner](TTaskResult (TMC68HC908::*click)()) {
    return [this, owner, click] {
      if (UsePage(owner)) (this->*click)();
    };
  };
  f->AutoBaudBtn.OnClick = wire(&TMC68HC908::AutoBaudBtnClick);
  f->EraseFlashBtn.OnClick = wire(&TMC68HC908::EraseFlashBtnClick);
  f->SecurityCheck.Checked = e2Opr.Contains(oCodeProtect);
  // The box starts at the monitor rate the row's crystal gives (4800 with
  // the usual 4.9152 MHz one), so the part answers out of the box.
  const long rate = XFreq > 0 ? std::lround(Hc908MonitorRateOf(XFreq)) : 4800;
  f->SetBaudText(std::to_string(rate));
  f->Changed();
}

void TMC68HC908::UpdateRange() {
  TMcuFamily::UpdateRange();
  Thc908Frame* f = Frame();
  if (!f) return;
  const bool eeprom = f->EEPROMSelected();
  const bool flash = e2Opr.Contains(oFlash);
  if (!eeprom && flash) {
    // "All Memory" starts at the registers, which no routine programs: the
    // default is the longest run of flash a Program can write whole.
    int best = -1, bestEnd = -1;
    for (int a = 0; a < f->MemCapacity;) {
      if (RoutineOf(Alg, static_cast<std::uint32_t>(a)).Routine == TRoutine::None) {
        ++a;
        continue;
      }
      int end = a;
      while (end + 1 < f->MemCapacity &&
             RoutineOf(Alg, static_cast<std::uint32_t>(end + 1)).Routine != TRoutine::None)
        ++end;
      if (end - a > bestEnd - best) {
        best = a;
        bestEnd = end;
      }
      a = end + 1;
    }
    if (best >= 0) {
      f->RangeStart = best;
      f->RangeEnd = bestEnd;
      f->ShowRange();
    }
  }
  f->ProgramBtn.Enabled = eeprom || flash;
  f->EraseFlashBtn.Enabled = !eeprom && flash;
  f->Changed();
}

bool TMC68HC908::SecurityUsable() const {
  const Thc908Frame* f = Frame();
  if (!f || !f->SecurityCheck.Checked || Thc908Frame::ValidSecurityText(f->SecurityText))
    return true;
  Services().AddMessage("Security bytes \"" + f->SecurityText +
                        "\": expected eight two-digit hexadecimal groups "
                        "XX-XX-XX-XX-XX-XX-XX-XX");
  Services().AddError();
  TaskForm().TaskResult = trDevError;
  return false;
}

TTaskResult TMC68HC908::Connect(bool useSecurity) {
  Thc908Frame& f = *Frame();
  std::uint8_t security[Hc908SecurityLength] = {};
  if (useSecurity && !Thc908Frame::ParseSecurity(f.SecurityText, security)) {
    SecurityUsable();
    return trDevError;
  }
  if (!Link().StartSerialLinkAlt(1000, static_cast<float>(f.BaudRate))) return trUSBError;
  TFrame request = MakeRequest(CmdHc908Connect);
  request[Hc908PowerSetup] = static_cast<std::uint8_t>(PowerSetupTime & 0xFF);
  request[Hc908Reset0] = static_cast<std::uint8_t>(ResetTime0 & 0xFF);
  request[Hc908Reset1] = static_cast<std::uint8_t>(ResetTime1 & 0xFF);
  request[Hc908UseSecurity] = useSecurity ? 1 : 0;
  if (useSecurity) std::copy_n(security, Hc908SecurityLength, request.begin() + Hc908Security);
  TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, Hc908IrqVoltsLow, Hc908IrqVoltsHigh);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  ConnectionFrame->ShowPinResults(results, true);
  Services().Sleep(100);
  return r;
}

TTaskResult TMC68HC908::ConnectRead() {
  return Connect(Frame()->SecurityCheck.Checked);
}
TTaskResult TMC68HC908::ConnectWrite() {
  return Connect(Frame()->SecurityCheck.Checked);
}
TTaskResult TMC68HC908::TestConnectionOnce() {
  // Entering the monitor is the test: there is no talker to start.
  return Connect(Frame()->SecurityCheck.Checked);
}

TTaskResult TMC68HC908::ReadBlock(int& offset, std::uint8_t* buffer) {
  const int left = RangeEnd() - offset + 1;
  if (left < 1) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(Hc908MaxRead, left));
  TFrame request = MakeRequest(CmdHc908Read, static_cast<std::uint32_t>(BaseAddress() + offset));
  request[Hc908Count] = count;
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  // A count the request did not ask for would copy past the block or never advance.
  if (reply[Hc908Count] == 0 || reply[Hc908Count] > count) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  std::copy_n(reply.begin() + Hc908Data, reply[Hc908Count], buffer);
  offset += reply[Hc908Count];
  return trSuccess;
}

TTaskResult TMC68HC908::WriteRegister(std::uint32_t address, std::uint8_t value) {
  TFrame request = MakeRequest(CmdHc908WriteRegister, address);
  request[Hc908Count] = 1;
  request[Hc908Data] = value;
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

TTaskResult TMC68HC908::SetEepromTiming() {
  const auto x = static_cast<int>(std::lround(XFreq * 35.0 / 1000.0));
  const auto high = static_cast<std::uint8_t>((x >> 8) & 0xFF);
  const auto low = static_cast<std::uint8_t>(x & 0xFF);
  TTaskResult r = trSuccess;
  if (e2Opr.Contains(oEE1DIV)) {
    r = WriteRegister(Hc908Ee1DivHigh, high);
    if (r == trSuccess) r = WriteRegister(Hc908Ee1DivLow, low);
  }
  if (r == trSuccess && e2Opr.Contains(OEE2DIV)) {
    r = WriteRegister(Hc908Ee2DivHigh, high);
    if (r == trSuccess) r = WriteRegister(Hc908Ee2DivLow, low);
  }
  return r;
}

TMC68HC908::TTarget TMC68HC908::RoutineOf(int alg, std::uint32_t a) {
  const auto in = [a](std::uint32_t lo, std::uint32_t hi) { return a >= lo && a <= hi; };
  if (alg < 1 || alg > 3) return {};
  if (in(0x0800, 0x09FF)) return {TRoutine::Eeprom, Hc908Ee1Control, 0};
  if (a == Hc908Ee1Protect) return {TRoutine::Protect, Hc908Ee1Control, 0};
  if (alg == 1) return {};
  const std::uint32_t ee2 = alg == 2 ? Hc908Ee2Control : Hc908Ee2ControlA;
  if (in(0x0600, 0x07FF)) return {TRoutine::Eeprom, ee2, 0};
  if (a == Hc908Ee2Protect) return {TRoutine::Protect, ee2, 0};
  // Both flash parts' arrays (the AZ60A's too: it has them at the same place).
  if (in(0x8000, 0xFDFF) || in(0xFF80, 0xFF81) || in(0xFFCC, 0xFFFF))
    return {TRoutine::Flash1, Hc908Flash1Control, Hc908Flash1Protect};
  if (in(0x0450, 0x04FF) || in(0x0580, 0x05FF) || in(0x0E00, 0x7FFF))
    return {TRoutine::Flash2, Hc908Flash2Control, Hc908Flash2Protect};
  return {};
}

std::uint32_t TMC68HC908::FlashSegmentEnd(std::uint32_t a) {
  for (const std::uint32_t end : {0x04FFu, 0x05FFu, 0x7FFFu, 0xFDFFu, 0xFF81u, 0xFFFFu})
    if (a <= end) return end;
  return a;
}

void TMC68HC908::ReportUnprogrammable(int offset) {
  Services().AddMessage(Format("Address: %4.4xh", {BaseAddress() + offset}) +
                        " cannot be programmed on " + Name);
}

TTaskResult TMC68HC908::ProgramEepromByte(std::uint32_t address, std::uint8_t value,
                                          std::uint32_t control) {
  TFrame request = MakeRequest(CmdHc908ProgramEeprom, address);
  request[Hc908Count] = 1;
  request[Hc908Data] = value;
  request[Hc908ControlReg] = static_cast<std::uint8_t>(control & 0xFF);
  request[Hc908ControlReg + 1] = static_cast<std::uint8_t>((control >> 8) & 0xFF);
  request[Hc908WriteMs] = static_cast<std::uint8_t>(std::min<std::uint32_t>(e2Tw / 1000, 0xFF));
  TFrame reply{};
  TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  TFrame read = MakeRequest(CmdHc908Read, address);
  read[Hc908Count] = 1;
  r = Link().SendCommand(read, reply, true);
  if (r != trSuccess) return r;
  if (reply[Hc908Data] != value) {
    // As every family reports it: the error, then the buffer offset.
    Link().ReportResult(trDevWriteError);
    Services().AddMessage(Format("Address: %4.4xh", {static_cast<int>(address) - BaseAddress()}));
    return trDevWriteError;
  }
  return trSuccess;
}

TTaskResult TMC68HC908::ProgramProtectRegister(std::uint32_t address, std::uint8_t value,
                                               std::uint32_t control) {
  if ((value & 0x10) == 0 &&
      Services().AskYesNo("Warning", "Once the protection is enabled it may not be disabled! Do "
                                     "you want to continue?") != TAnswer::Yes) {
    Services().AddMessage(Format("Address: %4.4xh", {static_cast<int>(address)}) +
                          ": protection not enabled, cancelled");
    return trDevError;
  }
  TFrame request = MakeRequest(CmdHc908ProgramEeprom, address);
  request[Hc908Count] = 1;
  request[Hc908Data] = value;
  request[Hc908ControlReg] = static_cast<std::uint8_t>(control & 0xFF);
  request[Hc908ControlReg + 1] = static_cast<std::uint8_t>((control >> 8) & 0xFF);
  request[Hc908WriteMs] = static_cast<std::uint8_t>(std::min<std::uint32_t>(e2Tw / 1000, 0xFF));
  TFrame reply{};
  return Link().SendCommand(request, reply, true);
}

TTaskResult TMC68HC908::ProgramFlash(int& offset, int last, const TTarget& target) {
  const auto address = static_cast<std::uint32_t>(BaseAddress() + offset);
  const std::uint32_t pageEnd = address | (Hc908FlashPage - 1);
  const std::uint32_t end = std::min<std::uint32_t>(
      {pageEnd, FlashSegmentEnd(address), static_cast<std::uint32_t>(BaseAddress() + last)});
  const int count = static_cast<int>(end - address) + 1;
  TFrame request = MakeRequest(CmdHc908FlashProgram, address);
  request[Hc908Count] = static_cast<std::uint8_t>(count);
  std::copy_n(XHexEdit->Data() + offset, count, request.begin() + Hc908Data);
  request[Hc908FlashControl] = static_cast<std::uint8_t>(target.Control & 0xFF);
  request[Hc908FlashControl + 1] = static_cast<std::uint8_t>(target.Control >> 8);
  request[Hc908FlashProtect] = static_cast<std::uint8_t>(target.Protect & 0xFF);
  request[Hc908FlashProtect + 1] = static_cast<std::uint8_t>(target.Protect >> 8);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError)
    Services().AddMessage(Format(
        "Address: %4.4xh", {static_cast<int>(GetLong(reply, Hc908Address)) - BaseAddress()}));
  if (r != trSuccess) return r;
  offset += count;
  return trSuccess;
}

TTaskResult TMC68HC908::ProgramByte(int& offset, std::uint8_t value) {
  const auto address = static_cast<std::uint32_t>(BaseAddress() + offset);
  const TTarget target = RoutineOf(Alg, address);
  TTaskResult r = trDevError;
  switch (target.Routine) {
  case TRoutine::Eeprom:
    r = ProgramEepromByte(address, value, target.Control);
    break;
  case TRoutine::Protect:
    r = ProgramProtectRegister(address, value, target.Control);
    break;
  case TRoutine::Flash1:
  case TRoutine::Flash2:
    return ProgramFlash(offset, offset, target);
  case TRoutine::None:
    ReportUnprogrammable(offset);
    return trDevError;
  }
  if (r == trSuccess) ++offset;
  return r;
}

bool TMC68HC908::Programmable(int offset) const {
  return RoutineOf(Alg, static_cast<std::uint32_t>(BaseAddress() + offset)).Routine !=
         TRoutine::None;
}

TTaskResult TMC68HC908::ProgramAll() {
  TTaskForm& task = TaskForm();
  int offset = RangeStart();
  const int end = RangeEnd();
  while (offset <= end && !task.UserBreak) {
    const TTarget target = RoutineOf(Alg, static_cast<std::uint32_t>(BaseAddress() + offset));
    const TTaskResult r = target.Routine == TRoutine::Flash1 || target.Routine == TRoutine::Flash2
                              ? ProgramFlash(offset, end, target)
                              : ProgramByte(offset, XHexEdit->Data()[offset]);
    if (r != trSuccess) {
      task.AddError();
      return r;
    }
    task.ShowProgress(offset);
    ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TMC68HC908::ProgramMarked() {
  TModifiedList& list = FramedPage->ModifiedList;
  TTaskForm& task = TaskForm();
  list.IterPos = -1;
  if (list.IsEmpty(true)) {
    task.NothingDone("No modified data");
    return trSuccess;
  }
  std::int32_t offset = 0;
  while (list.NextOffset(offset)) {
    if (task.UserBreak) break;
    if (offset < RangeStart() || offset > RangeEnd()) continue;
    task.ShowProgress(offset);
    int at = offset;
    const TTaskResult r = ProgramByte(at, XHexEdit->Data()[offset]);
    if (r != trSuccess) return r;
    ProcessMessages();
  }
  return trSuccess;
}

TTaskResult TMC68HC908::DeviceProgram() {
  if (!PrepareRange()) return trDevError;
  TLinkSettingsGuard guard(Link());
  return Connected([this] { return ConnectWrite(); },
                   [this] {
                     const TTaskResult r = SetEepromTiming();
                     if (r != trSuccess) return r;
                     return Frame()->ProgramModifiedOnlyCheck.Checked ? ProgramMarked()
                                                                      : ProgramAll();
                   });
}

int TMC68HC908::SearchRate(int step) {
  std::int64_t rate = 0;
  RoundHalfEven(1843320.0 / (16.0 * step), rate);
  return static_cast<int>(rate);
}

TTaskResult TMC68HC908::AutoBaudRate() {
  if (!PrepareFor(false)) return trDevError;
  TLinkSettingsGuard guard(Link());
  TTaskForm& task = TaskForm();
  TTaskResult r = Connect(false);
  int rate = 0;
  if (r == trSuccess && !Link().SetWaitTime(1000)) r = trUSBError;
  if (r == trSuccess) {
    for (int i = 1; i <= SearchSteps; ++i) {
      rate = SearchRate(i);
      task.ShowCount(rate, true);
      Link().SetBitRate(static_cast<float>(rate));
      TFrame request = MakeRequest(CmdHc908BaudProbe);
      std::copy(std::begin(Hc908Probe), std::end(Hc908Probe), request.begin() + Hc908Data);
      TFrame reply{};
      r = Link().SendCommand(request, reply, false);
      ProcessMessages();
      if (r == trSuccess || task.UserBreak) break;
    }
  }
  if (r != trSuccess) {
    task.AddError();
  } else {
    Frame()->SetBaudText(std::to_string(rate));
  }
  ReleaseTarget();
  return r;
}

TTaskResult TMC68HC908::EraseFlash() {
  if (!PrepareFor(false)) return trDevError;
  if (!e2Opr.Contains(oFlash)) {
    Services().AddMessage(Name + " has no flash memory");
    Services().AddError();
    return trDevError;
  }
  TLinkSettingsGuard guard(Link());
  return Connected([this] { return ConnectWrite(); },
                   [this] {
                     for (const TTarget& array :
                          {TTarget{TRoutine::Flash1, Hc908Flash1Control, Hc908Flash1Protect},
                           TTarget{TRoutine::Flash2, Hc908Flash2Control, Hc908Flash2Protect}}) {
                       const std::uint32_t at = array.Routine == TRoutine::Flash1 ? 0x8000 : 0x0E00;
                       TFrame request = MakeRequest(CmdHc908FlashErase, at);
                       request[Hc908EraseMass] = 1;
                       request[Hc908FlashControl] = static_cast<std::uint8_t>(array.Control & 0xFF);
                       request[Hc908FlashControl + 1] =
                           static_cast<std::uint8_t>(array.Control >> 8);
                       request[Hc908FlashProtect] = static_cast<std::uint8_t>(array.Protect & 0xFF);
                       request[Hc908FlashProtect + 1] =
                           static_cast<std::uint8_t>(array.Protect >> 8);
                       TFrame reply{};
                       const TTaskResult r = Link().SendCommand(request, reply, true);
                       if (r != trSuccess) return r;
                       TaskForm().ShowProgress(static_cast<int>(at));
                       ProcessMessages();
                     }
                     return trSuccess;
                   });
}

TTaskResult TMC68HC908::ReadBtnClick() {
  if (!SecurityUsable()) return trDevError;
  return TMcuFamily::ReadBtnClick();
}
TTaskResult TMC68HC908::ProgramBtnClick() {
  if (!SecurityUsable()) return trDevError;
  return TMcuFamily::ProgramBtnClick();
}
TTaskResult TMC68HC908::VerifyBtnClick() {
  if (!SecurityUsable()) return trDevError;
  return TMcuFamily::VerifyBtnClick();
}
TTaskResult TMC68HC908::AutoBaudBtnClick() {
  return Run(
      oprAutoBaudRate, [this] { return AutoBaudRate(); }, false);
}
TTaskResult TMC68HC908::EraseFlashBtnClick() {
  if (!SecurityUsable()) return trDevError;
  return Run(
      oprErase, [this] { return EraseFlash(); }, false);
}

TFamilyRegistration HC908Family() {
  return {"MC68HC908 monitor mode", Thc908Frame::KindName, {{"908a", FactoryOf<TMC68HC908>()}}};
}
