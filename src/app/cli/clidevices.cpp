// The registry of kvprog-cli: the catalogue and the devices of the device
// scripts, made once so that every command sees the same entries.
#include "clicontext.h"

#include "devices/devbase.h"
#include "devices/devlist.h"
#include "families/familyclasses.h"
#include "scripting/devscriptimport.h"
#include "scripting/passcript.h"
#include "shell/inisettings.h"
#include "shell/scriptopt.h"
#include "shell/settingsvalues.h"
#include "shell/textcase.h"

#include <iostream>
#include <memory>
#include <optional>

namespace {
std::optional<std::string>& DevScriptFolder() {
  static std::optional<std::string> folder;
  return folder;
}

// Without --devscripts, the folder the GUI imports from: its option, else
// the program's own folder of examples.
std::string OptionFolder() {
  TMemorySettings store;
  ReadIniSettings(UserSettingsFile(), store);
  TScriptOptions options;
  options.Load(store);
  return options.DevScriptSearchPath;
}
} // namespace

void SetCliDevScriptFolder(const std::string& folder) {
  DevScriptFolder() = folder;
}

double& CliDevScriptTimeLimit() {
  static double seconds = kv::script::TDevScriptImport::DefaultTimeLimitMs / 1000.0;
  return seconds;
}

TDeviceList& CliDeviceList() {
  static std::unique_ptr<TDeviceList> list;
  if (list) return *list;
  list = CreateDeviceList();
  SetDeviceList(list.get());
  kv::script::InstallActionRunner();
  const std::string folder = DevScriptFolder() ? *DevScriptFolder() : OptionFolder();
  kv::script::ScriptApi().DevScriptFolder = [folder] { return folder; };
  if (!folder.empty()) {
    kv::script::TDevScriptImport import(kv::script::PasScript(), kv::script::ScriptApi());
    import.TimeLimitMs = static_cast<int>(CliDevScriptTimeLimit() * 1000);
    // The import's lines go to stderr: stdout belongs to the command.
    if (import.Prepare(folder)) {
      import.OnChange = [&import] { std::cerr << import.Messages.back() << "\n";
    };
    import.ImportAll();
  }
}
return *list;
}

TDevice* FindCliDevice(const std::string& key) {
  TDeviceList& list = CliDeviceList();
  if (TDevice* d = list.FindByID(key)) return d;
  for (int i = 0; i < list.Count(); ++i)
    if (SameText(list[i]->ID, key) || SameText(list[i]->Name, key)) return list[i];
  return nullptr;
}

int CliFail(const std::string& text, int code) {
  std::cerr << "kvprog-cli: " << text << "\n";
  return code;
}

std::vector<std::string> CliDeviceWords() {
  TDeviceList& list = CliDeviceList();
  std::vector<std::string> words;
  for (int i = 0; i < list.Count(); ++i) {
    if (list[i]->e2Opr.Contains(oHide) || list[i]->e2Opr.Contains(oDeviceGroup)) continue;
    words.push_back(list[i]->ID);
    if (!SameText(list[i]->Name, list[i]->ID)) words.push_back(list[i]->Name);
  }
  return words;
}
