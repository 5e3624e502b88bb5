#include "scripting/scriptapi.h"

#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/buttonpress.h"
#include "families/framedpage.h"
#include "families/panel.h"
#include "families/rangefields.h"
#include "link/usbinterface.h"
#include "scripting/engine/library.h"
#include "shell/appservices.h"

#include <cstdio>
#include <filesystem>

namespace kv::script {

namespace {

bool Operating = false; // a device operation started by a script is running

const char* const PageNotAccessible = "Programmer page not accessible";
const char* const HexEditNotAccessible = "Hex editor not accessible";
const char* const InvalidOffset = "Invalid Offset";

// The message-box flags and results scripts pass and get back.
constexpr int MbTypeMask = 0x0F;
constexpr int MbOkCancel = 1, MbAbortRetryIgnore = 2, MbYesNoCancel = 3, MbYesNo = 4,
              MbRetryCancel = 5;
constexpr int MbIconWarning = 48;
constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdYes = 6, IdNo = 7;

// Headless message box: questions go to the services' Yes/No boxes.
int DefaultMessageBox(const std::string& text, const std::string& caption, int flags) {
  switch (flags & MbTypeMask) {
  case MbYesNo:
    return Services().AskYesNo(caption, text) == TAnswer::Yes ? IdYes : IdNo;
  case MbYesNoCancel:
    switch (Services().AskYesNoCancel(caption, text)) {
    case TAnswer::Yes:
      return IdYes;
    case TAnswer::No:
      return IdNo;
    default:
      return IdCancel;
    }
  case MbOkCancel:
    return Services().AskYesNo(caption, text) == TAnswer::Yes ? IdOk : IdCancel;
  case MbRetryCancel:
    return Services().AskYesNo(caption, text) == TAnswer::Yes ? IdRetry : IdCancel;
  case MbAbortRetryIgnore:
    // Yes stands for trying again; a refusal for giving up.
    return Services().AskYesNo(caption, text) == TAnswer::Yes ? IdRetry : IdAbort;
  default:
    if ((flags & 0xF0) == MbIconWarning || (flags & 0xF0) == 16)
      Services().ShowWarning(caption, text);
    else
      Services().ShowInformation(caption, text);
    return IdOk;
  }
}

} // namespace

TScriptApi& ScriptApi() {
  static TScriptApi api;
  return api;
}

void TScriptApi::HideDeviceOrGroup(const std::string& name) {
  if (!DeviceList().HideDeviceOrGroup(name))
    throw TScriptError(name + " Device or group not found");
}

void TScriptApi::ShowDeviceOrGroup(const std::string& name) {
  if (!DeviceList().ShowDeviceOrGroup(name))
    throw TScriptError(name + " Device or group not found");
}

bool TScriptApi::AddDeviceGroup(const std::string& groupName, const std::string& description) {
  if (groupName.empty()) throw TScriptError("Unnamed group");
  TDeviceList& list = DeviceList();
  if (int i = list.IndexOfName(groupName); i >= 0) {
    list[i]->Descr = description;
    return true;
  }
  const std::uint8_t bit = list.NextGroupBit();
  if (bit == 0) throw TScriptError("Custom device groups can be up to 192");
  TDevInfo info;
  info.DevClass = "gdev";
  info.ID = groupName + "_" + std::to_string(list.NextSerial());
  info.Name = groupName;
  info.Descr = description;
  info.e2Opr = {static_cast<int>(oDeviceGroup)};
  info.GroupFilter = {bit};
  return list.AddDevInfo(info) >= 0;
}

bool TScriptApi::AddDevice(const std::string& deviceName, const std::string& description,
                           const std::string& groupName, const std::string& inheritedName) {
  if (deviceName.empty()) throw TScriptError("Unnamed device");
  TDeviceList& list = DeviceList();
  const int groupIndex = list.IndexOfName(groupName);
  if (groupIndex < 0) throw TScriptError(groupName + " Invalid device group");
  const TDevGroup groupFilter = list[groupIndex]->GroupFilter;
  TDevInfo info;
  if (!inheritedName.empty()) {
    const int ancestor = list.IndexOfName(inheritedName);
    if (ancestor < 0) throw TScriptError(inheritedName + " Inherited device not found");
    info = list[ancestor]->GetDevInfo();
    info.ID = info.ID + "_" + std::to_string(list.NextSerial());
    // A device made from a script-made one keeps the built-in root's name.
    if (info.InheritedDevName.empty()) info.InheritedDevName = inheritedName;
  } else {
    info.ID = "cdev_" + std::to_string(list.NextSerial());
  }
  info.Name = deviceName;
  info.Descr = description;
  info.DevFilter = groupFilter + TDevGroup{static_cast<int>(oAllDev)};
  if (list.IndexOfName(deviceName) >= 0) {
    list.UpdateDevInfo(info);
    return true;
  }
  return list.AddDevInfo(info) >= 0;
}

TDevice* TScriptApi::GetDevice(const std::string& deviceName) const {
  TDeviceList& list = DeviceList();
  const int i = list.IndexOfName(deviceName);
  return i >= 0 ? list[i] : nullptr;
}

bool TScriptApi::AddAction(const std::string& caption, const std::string& procName,
                           const std::string& deviceName) {
  if (caption.empty()) throw TScriptError("Unnamed action");
  TDevice* device = GetDevice(deviceName);
  if (!device) throw TScriptError(deviceName + " Device not found");
  if (!Running || !Running->HasProc || !Running->HasProc(procName))
    throw TScriptError(procName + " Invalid procedure or function");
  device->DevActionList->AddScriptAction(caption, procName, Running->Language,
                                         Running->ScriptFileName,
                                         Running->Compiled ? Running->Compiled() : std::string());
  return true;
}

std::string TScriptApi::ResolveFileName(const std::string& fileName) const {
  const std::filesystem::path given(fileName);
  if (given.has_parent_path()) return fileName;
  std::filesystem::path folder =
      Running ? std::filesystem::path(Running->ScriptFileName).parent_path() : "";
  if (folder.empty() && DevScriptFolder) folder = DevScriptFolder();
  return folder.empty() ? fileName : (folder / fileName).string();
}

bool TScriptApi::AddOpenFileAction(const std::string& caption, const std::string& deviceName,
                                   const std::string& fileName) {
  if (caption.empty()) throw TScriptError("Unnamed action");
  TDevice* device = GetDevice(deviceName);
  if (!device) throw TScriptError(deviceName + " Device not found");
  const std::string path = ResolveFileName(fileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw TScriptError(fileName + " File not found");
  device->DevActionList->AddHandlerAction(
      caption,
      [this](TDevAction* action) {
        return OpenFileActionHandler(action, [this](const std::string& p) { return OpenFile(p); });
      },
      0, path);
  return true;
}

bool TScriptApi::OpenFile(const std::string& fileName) {
  const std::string path = ResolveFileName(fileName);
  return OpenFileByExtension ? OpenFileByExtension(path) : false;
}

TFramedPage& TScriptApi::ProgrammerPage() const {
  auto* page = dynamic_cast<TFramedPage*>(Services().GetActiveProgrammerPage());
  if (!page) throw TScriptError(PageNotAccessible);
  return *page;
}

TXHexEdit& TScriptApi::HexEdit() const {
  TDevicePage* page = Services().GetActiveProgrammerPage();
  if (!page || !page->XHexEdit1) throw TScriptError(HexEditNotAccessible);
  return *page->XHexEdit1;
}

TPanel* TScriptApi::Front() const {
  return ProgrammerPage().FrontPanel();
}

bool TScriptApi::PressFrontButton(const std::string& caption) {
  TPanel* front = Front();
  if (!front) return false;
  TPanelButton* button = front->FindButton(caption);
  if (!button) return false;
  // A script that carries on after a failed operation must be able to see
  // it, and so must whoever ran the script; a button that cannot be pressed
  // started nothing.
  const TPressOutcome outcome = PressForOutcome(*button);
  if (outcome == TPressOutcome::NotPressed) return false;
  if (outcome != TPressOutcome::Succeeded) ++FailedDeviceOperations;
  return outcome == TPressOutcome::Succeeded;
}

bool TScriptApi::ProgramDevice() {
  return PressFrontButton("Program");
}
bool TScriptApi::ReadDevice() {
  return PressFrontButton("Read");
}
bool TScriptApi::VerifyDevice() {
  return PressFrontButton("Verify");
}
bool TScriptApi::BlankCheckDevice() {
  // Runs the panel's blank check where it has one, as its sister functions do.
  TPanel* front = Front();
  if (!front) return false;
  TPanelButton* button = front->FindButton("Blank Check");
  if (!button || !button->Visible) return true;
  return PressFrontButton("Blank Check");
}

void TScriptApi::SetProgramModifiedOnly(bool value) {
  TPanel* front = Front();
  TPanelCheck* check = front ? front->FindCheck(ProgramModifiedOnlyCaption) : nullptr;
  if (!check) return;
  check->Checked = value;
  if (check->OnClick) check->OnClick();
}

bool TScriptApi::SetProgramRange(int startVal, int endVal) {
  TPanel* front = Front();
  TRangeFields* range = front ? front->Range() : nullptr;
  // A range the panel refuses is not reported as set.
  return range && range->SetRange(startVal, endVal);
}

namespace {
bool SetFrontInput(TPanel* front, const std::string& option, const std::string& value) {
  std::string error;
  return front && front->HasInput(option) && front->SetInput(option, value, error);
}
} // namespace

bool TScriptApi::SelectEEPROMRange() {
  return SetFrontInput(Front(), "area", "eeprom");
}
bool TScriptApi::SelectAllMemoryRange() {
  return SetFrontInput(Front(), "area", "all");
}

bool TScriptApi::SetHC08SecurityBytes(const std::string& secBytes) {
  TPanel* front = Front();
  if (!front || !front->HasInput("security")) return false;
  return SetFrontInput(front, "security", secBytes.empty() ? "none" : secBytes);
}

bool TScriptApi::SetHC08Baud(const std::string& baudHz) {
  TPanel* front = Front();
  if (!front || !front->HasInput("baud")) return false;
  return SetFrontInput(front, "baud", baudHz);
}

TPanelButton* TScriptApi::GetButton(const std::string& caption) {
  TPanel* front = Front();
  return front ? front->FindButton(caption) : nullptr;
}

void TScriptApi::RefreshHexEdit() {
  HexEdit();
  if (RefreshView) RefreshView();
}

std::uint8_t TScriptApi::GetByteHexEdit(int offset) {
  return HexEdit().GetByte(offset);
}

namespace {
void CheckOffset(const TXHexEdit& e, int offset, int extra) {
  if (offset < 0 || static_cast<std::int64_t>(offset) + extra >= e.DataSize())
    throw TScriptError(InvalidOffset);
}
} // namespace

std::uint32_t TScriptApi::GetWordHexEdit(int offset, bool swap) {
  TXHexEdit& e = HexEdit();
  CheckOffset(e, offset, 1);
  const std::uint32_t lo = e.GetByte(offset), hi = e.GetByte(offset + 1);
  return swap ? (lo << 8) | hi : (hi << 8) | lo;
}

std::uint32_t TScriptApi::GetDWordHexEdit(int offset, bool swap) {
  TXHexEdit& e = HexEdit();
  CheckOffset(e, offset, 3);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t b = e.GetByte(offset + i);
    v |= swap ? b << (8 * (3 - i)) : b << (8 * i);
  }
  return v;
}

void TScriptApi::SetByteHexEdit(int offset, std::uint8_t value) {
  TXHexEdit& e = HexEdit();
  e.SetByte(offset, value);
  auto* page = dynamic_cast<TFramedPage*>(Services().GetActiveProgrammerPage());
  if (page && page->ProgramModifiedOnly && offset >= 0 && offset < e.DataSize())
    page->ModifiedList.AddOffset(offset);
}

void TScriptApi::SetWordHexEdit(int offset, std::uint32_t value, bool swap) {
  TXHexEdit& e = HexEdit();
  CheckOffset(e, offset, 1);
  const auto lo = static_cast<std::uint8_t>(value), hi = static_cast<std::uint8_t>(value >> 8);
  e.SetByte(offset, swap ? hi : lo);
  e.SetByte(offset + 1, swap ? lo : hi);
}

void TScriptApi::SetDWordHexEdit(int offset, std::uint32_t value, bool swap) {
  TXHexEdit& e = HexEdit();
  CheckOffset(e, offset, 3);
  for (int i = 0; i < 4; ++i) {
    const int shift = 8 * (swap ? 3 - i : i);
    e.SetByte(offset + i, static_cast<std::uint8_t>(value >> shift));
  }
}

int TScriptApi::GetSizeHexEdit() {
  return HexEdit().DataSize();
}

int TScriptApi::MsgBox(const std::string& text, const std::string& caption, int flags) {
  return MessageBox ? MessageBox(text, caption, flags) : DefaultMessageBox(text, caption, flags);
}

void TScriptApi::AddMsg(const std::string& text) {
  Services().AddMessage(text);
}

void TScriptApi::ClearMsgs() {
  Services().ClearMessages();
}

std::string TScriptApi::GetKVSPSerialNumber() const {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(Link().SerialNumber));
  return text;
}

std::string TScriptApi::IntToHex(std::int64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits),
                static_cast<unsigned long long>(static_cast<std::uint32_t>(value)));
  return text;
}

void TScriptApi::SetProductInfo(const std::string& productName, const std::string& description) {
  ProductName = !productName.empty() ? productName : (Running ? Running->ScriptFileName : "");
  ProductDescription = !description.empty() ? description : "Device Script";
}

bool TScriptApi::InBox(const std::string& caption, const std::string& editLabel,
                       std::string& value) {
  if (!InputBox) return false; // no dialog to ask with: as Cancel
  std::string text = value;
  if (!InputBox(caption, editLabel, text)) return false;
  value = text;
  return true;
}

int TScriptApi::RunDeviceOperation(TDevice& device, const std::string& caption) {
  auto* page = dynamic_cast<TFramedPage*>(device.HepPage);
  if (!page || page->Device != &device || !page->XHexEdit1)
    throw TScriptError(device.Name + ": no programmer page is attached to the device");
  TPanel* front = page->FrontPanel();
  TPanelButton* button = front ? front->FindButton(caption) : nullptr;
  if (!button || !button->Visible)
    throw TScriptError(device.Name + ": the device's panel has no " + caption + " button");
  TTaskForm& task = TaskForm();
  // A handler a script gave the button may call back here; one task at a time.
  if (task.Running || Operating)
    throw TScriptError(device.Name + ": an operation is already running");
  Operating = true;
  struct TClear {
    ~TClear() { Operating = false; }
  } clear;
  task.TaskResult = trSuccess;
  if (!button->Click()) return trProgramCancel;
  return task.TaskResult;
}

} // namespace kv::script
