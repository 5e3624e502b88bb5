#include "scripting/scripthost.h"

#include "scripting/engine/headlessrun.h"
#include "shell/appservices.h"

namespace kv::script {

TScriptHost::TScriptHost(TScriptApi& api, std::string codePrefix)
    : Api(api), Prefix(std::move(codePrefix)) {
  // Pending events run between lines: the window repaints and Stop works.
  Eng.OnLine = [](TScriptEngine&, int) { Services().ProcessMessages(); };
}

std::string TScriptHost::ErrorText() const {
  const TRuntimeError& e = Eng.LastError();
  return e.Text + " at " + std::to_string(e.Proc) + "." + std::to_string(e.Pos);
}

std::string TScriptHost::KeepCurrentCode() {
  auto code = Eng.GetCode();
  for (const auto& [key, kept] : Kept)
    if (kept.Code == code) return key;
  std::string key = Prefix + ":" + std::to_string(++KeptCount);
  Kept[key] = {code, static_cast<std::uint8_t>(Eng.Language())};
  return key;
}

std::shared_ptr<const TCompiledCode> TScriptHost::KeptCode(const std::string& key) const {
  auto it = Kept.find(key);
  return it == Kept.end() ? nullptr : it->second.Code;
}

bool TScriptHost::RunWithApi(const std::string& compiledKey, std::uint8_t language,
                             const std::function<bool()>& run) {
  TRunningScript running;
  running.ScriptFileName = ScriptFileName;
  running.Language = language;
  running.HasProc = [this](const std::string& name) { return Eng.FindProc(name) > 0; };
  running.Compiled = [this, compiledKey] {
    return compiledKey.empty() ? KeepCurrentCode() : compiledKey;
  };
  TRunningScript* previous = Api.Running;
  Api.Running = &running;
  const bool ok = run();
  Api.Running = previous;
  return ok;
}

bool TScriptHost::ExecuteWithApi() {
  return RunWithApi({}, static_cast<std::uint8_t>(Eng.Language()),
                    [this] { return Eng.Execute(); });
}

bool TScriptHost::RunDeviceScript(const std::string& fileName, const std::string& text,
                                  std::vector<std::string>& lines) {
  if (Eng.IsRunning()) return false;
  ScriptFileName = fileName;
  Eng.SetScript(Source(text));
  if (!Eng.Compile()) {
    for (const TCompilerMessage& m : Eng.Messages())
      lines.push_back("Compiler: " + CompilerMessageText(m));
    return false;
  }
  if (ExecuteWithApi()) return true;
  lines.push_back(fileName + ": " + ErrorText());
  return false;
}

bool TScriptHost::RunAction(const std::string& compiled, const std::string& procName) {
  // Loading other code into a running engine would pull it from under the script.
  if (Eng.IsRunning()) {
    Services().AddMessage(procName + ": a script is running; the action was not started");
    return false;
  }
  auto kept = Kept.find(compiled);
  if (kept == Kept.end() || !Eng.LoadCode(kept->second.Code)) {
    Services().AddMessage(procName + ": the action's script is not loaded");
    return false;
  }
  const bool ok = RunWithApi(compiled, kept->second.Language,
                             [this, &procName] { return Eng.CallProc(procName); });
  if (!ok) Services().AddMessage(procName + ": " + ErrorText());
  return ok;
}

} // namespace kv::script
