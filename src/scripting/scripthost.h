#pragma once

#include "scripting/engine/scriptengine.h"
#include "scripting/scriptapi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::script {

// What both script hosts do the same way: one engine with the program's
// declarations, the script's file name, runs with the API's view of the
// script, device-script imports, and the compiled code kept for the actions
// scripts declare.
class TScriptHost {
public:
  // `codePrefix` tells the hosts' kept-code keys apart ("pascode", "fscode").
  TScriptHost(TScriptApi& api, std::string codePrefix);
  virtual ~TScriptHost() = default;
  TScriptHost(const TScriptHost&) = delete;
  TScriptHost& operator=(const TScriptHost&) = delete;

  // The script page's full path, or a device script's bare file name.
  std::string ScriptFileName;

  TScriptEngine& Engine() { return Eng; }
  bool IsRunning() const { return Eng.IsRunning(); }
  void Stop() { Eng.Stop(); }

  // "text at proc.pos": the run-time error as the message lines show it.
  std::string ErrorText() const;

  // Runs the compiled script with the API's view of it (its file, its code).
  bool ExecuteWithApi();
  // Imports a device script: compiles and runs it once. Compiler lines and
  // the error line go to `lines`; false when the import failed.
  bool RunDeviceScript(const std::string& fileName, const std::string& text,
                       std::vector<std::string>& lines);

  // Calls a procedure of kept code (an action); false with a message line
  // when it cannot run or fails.
  bool RunAction(const std::string& compiled, const std::string& procName);
  // Kept code: a key for the code of the current compile, and back.
  std::string KeepCurrentCode();
  std::shared_ptr<const TCompiledCode> KeptCode(const std::string& key) const;

protected:
  TScriptApi& Api;
  TScriptEngine Eng;

  // The text the engine compiles for a script's text.
  virtual std::string Source(const std::string& text) const { return text; }

private:
  struct TKept {
    std::shared_ptr<const TCompiledCode> Code;
    std::uint8_t Language = 0;
  };
  std::map<std::string, TKept> Kept;
  std::string Prefix;
  int KeptCount = 0;

  bool RunWithApi(const std::string& compiledKey, std::uint8_t language,
                  const std::function<bool()>& run);
};

} // namespace kv::script
