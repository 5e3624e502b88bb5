#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv::script {

class TPasScript;
class TFastScript;
class TScriptApi;
TFastScript& FastScript();

// The import of the device scripts of one folder: what the import dialog
// shows (its message list) and does (import each file once, Stop). The
// devices the scripts declare go to the program's registry.
class TDevScriptImport {
public:
  // Pascal Script files run on `host`, the four dialects on `fs`.
  TDevScriptImport(TPasScript& host, TScriptApi& api, TFastScript& fs = FastScript())
      : Host(host), Fs(fs), Api(api) {}

  // ".kds" and ".kdx" files of the folder (not its subfolders, no hidden
  // files), in the order the file system lists them; nothing for a missing
  // or unreadable folder.
  static std::vector<std::string> ListFiles(const std::string& folder);
  // 0 Pascal Script host, 1-4 the other host's dialects, 5 an empty file.
  static std::uint8_t LanguageOf(const std::string& text);

  std::string Folder;
  std::vector<std::string> Files;
  // A script that runs longer than this at import is stopped (a loop that
  // never ends must not hang the program's start); 0: no limit.
  int TimeLimitMs = DefaultTimeLimitMs;
  static constexpr int DefaultTimeLimitMs = 5000;
  std::vector<std::string> Messages; // the dialog's message list
  bool Done = false;

  // Lists the folder; false when there is nothing to import (no dialog).
  bool Prepare(const std::string& folder);
  // Imports every listed file once; true when each import succeeded (the
  // dialog then closes by itself). Later calls import nothing.
  bool ImportAll();
  bool ImportFile(const std::string& fileName);
  // Asks both engines to stop, whatever their state.
  void Stop();

  // Called with each line as it is added, so a dialog can show it at once.
  std::function<void()> OnChange;

private:
  TPasScript& Host;
  TFastScript& Fs;
  TScriptApi& Api;
  void Add(const std::string& line);
};

// Imports the folder as the program does at start: without a dialog, the
// lines go to the message panel. Returns false when an import failed.
bool ImportDeviceScripts(const std::string& folder);

// The engine's entry of the About box's component list.
void AddEngineComponent();

} // namespace kv::script
