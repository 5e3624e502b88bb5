#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TDevice;
class TFramedPage;
class TXHexEdit;
class TPanel;
struct TPanelButton;

namespace kv::script {

// The script that is running, as the API functions see it: its file (the key
// of its actions), its language and its compiled form.
struct TRunningScript {
  std::string ScriptFileName;
  std::uint8_t Language = 0;
  std::function<bool(const std::string& procName)> HasProc;
  std::function<std::string()> Compiled;
};

// The program's functions as scripts call them, host-independent: each
// script host binds these into its own declarations. Failures are raised as
// TScriptError with the texts scripts rely on.
class TScriptApi {
public:
  // Registry
  void HideDeviceOrGroup(const std::string& name);
  void ShowDeviceOrGroup(const std::string& name);
  bool AddDeviceGroup(const std::string& groupName, const std::string& description);
  bool AddDevice(const std::string& deviceName, const std::string& description,
                 const std::string& groupName, const std::string& inheritedName);
  bool AddAction(const std::string& caption, const std::string& procName,
                 const std::string& deviceName);
  TDevice* GetDevice(const std::string& deviceName) const;
  bool AddOpenFileAction(const std::string& caption, const std::string& deviceName,
                         const std::string& fileName);
  bool OpenFile(const std::string& fileName);

  // Programmer page
  bool ProgramDevice();
  bool ReadDevice();
  bool VerifyDevice();
  bool BlankCheckDevice();
  void SetProgramModifiedOnly(bool value);
  bool SetProgramRange(int startVal, int endVal);
  bool SelectEEPROMRange();
  bool SelectAllMemoryRange();
  bool SetHC08SecurityBytes(const std::string& secBytes);
  bool SetHC08Baud(const std::string& baudHz);
  TPanelButton* GetButton(const std::string& caption);

  // Buffer of the active page
  void RefreshHexEdit();
  std::uint8_t GetByteHexEdit(int offset);
  std::uint32_t GetWordHexEdit(int offset, bool swap);
  std::uint32_t GetDWordHexEdit(int offset, bool swap);
  void SetByteHexEdit(int offset, std::uint8_t value);
  void SetWordHexEdit(int offset, std::uint32_t value, bool swap);
  void SetDWordHexEdit(int offset, std::uint32_t value, bool swap);
  int GetSizeHexEdit();

  // Messages and helpers
  int MsgBox(const std::string& text, const std::string& caption, int flags);
  void AddMsg(const std::string& text);
  void ClearMsgs();
  std::string GetKVSPSerialNumber() const;
  static std::string IntToHex(std::int64_t value, int digits);
  void SetProductInfo(const std::string& productName, const std::string& description);
  bool InBox(const std::string& caption, const std::string& editLabel, std::string& value);

  // A device's own operation started by a script: run through the panel of
  // the page it is attached to, so the task runner does the work.
  static int RunDeviceOperation(TDevice& device, const std::string& caption);

  // Product information of the device script being imported.
  std::string ProductName, ProductDescription;
  void ClearProductInfo() { ProductName.clear(), ProductDescription.clear(); }

  // Device operations a script started that did not succeed (the command
  // line's exit status); reset by whoever runs the script.
  int FailedDeviceOperations = 0;

  // The running script; set by the host for the length of a run.
  TRunningScript* Running = nullptr;

  // What the program around supplies; each has a headless default.
  std::function<std::string()> DevScriptFolder; // the DevScriptSearchPath option
  std::function<bool(const std::string& path)> OpenFileByExtension;
  // The input-box dialog: shows caption, label and text; false on Cancel.
  std::function<bool(const std::string& caption, const std::string& label, std::string& text)>
      InputBox;
  // A message box with MB_ flags; returns the ID_ of the pressed button.
  std::function<int(const std::string& text, const std::string& caption, int flags)> MessageBox;
  std::function<void()> RefreshView;

  std::string ResolveFileName(const std::string& fileName) const;

private:
  TFramedPage& ProgrammerPage() const;
  TXHexEdit& HexEdit() const;
  TPanel* Front() const;
  bool PressFrontButton(const std::string& caption);
};

// The one API object both hosts bind.
TScriptApi& ScriptApi();

} // namespace kv::script
