#pragma once

#include "scripting/engine/scriptengine.h"
#include "scripting/scriptapi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::script {

// The Pascal Script host: one engine with the program's declarations, the
// script's file name, the message lines of a run, and the compiled code kept
// for the actions scripts declare.
class TPasScript {
public:
  explicit TPasScript(TScriptApi& api = ScriptApi());
  TPasScript(const TPasScript&) = delete;
  TPasScript& operator=(const TPasScript&) = delete;

  // The script page's full path, or a device script's bare file name.
  std::string ScriptFileName;

  TScriptEngine& Engine() { return Eng; }
  bool IsRunning() const { return Eng.IsRunning(); }

  // Where a failed compile or run puts the editor's caret.
  struct TCaret {
    int Line = 0, Col = 0;
  };
  // Runs a script page's text with the message-panel lines of a run; does
  // nothing (false) while a script is running.
  bool RunPage(const std::string& path, const std::string& text, TCaret* caret = nullptr);
  // Imports a device script: compiles and runs it once. Compiler lines and
  // the error line go to `lines`; false when the import failed.
  bool RunDeviceScript(const std::string& fileName, const std::string& text,
                       std::vector<std::string>& lines);
  void Stop() { Eng.Stop(); }

  // Calls a procedure of kept code (an action); false with a message line
  // when it cannot run or fails.
  bool RunAction(const std::string& compiled, const std::string& procName);
  // Kept code: a key for the code of the current compile, and back.
  std::string KeepCurrentCode();
  std::shared_ptr<const TCompiledCode> KeptCode(const std::string& key) const;

  // "text at proc.pos": the run-time error as the message lines show it.
  std::string ErrorText() const;

  // Runs the compiled script with the API's view of it (its file, its code).
  bool ExecuteWithApi();

private:
  TScriptApi& Api;
  TScriptEngine Eng;
  std::map<std::string, std::shared_ptr<const TCompiledCode>> Kept;
  int KeptCount = 0;
};

// The one host of the program, made on first use.
TPasScript& PasScript();

// Installs the host as the runner of device actions (Pascal Script actions;
// the other languages get a message until their host exists).
void InstallActionRunner(TPasScript& host = PasScript());

} // namespace kv::script
