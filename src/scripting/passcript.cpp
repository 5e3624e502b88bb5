#include "scripting/passcript.h"

#include "devices/devbase.h"
#include "scripting/engine/headlessrun.h"
#include "scripting/inputformmodel.h"
#include "scripting/pasapi.h"
#include "shell/appservices.h"

#include <chrono>
#include <filesystem>

namespace kv::script {

TInputFormModel& InputFormModel() {
  static TInputFormModel model;
  return model;
}

TPasScript::TPasScript(TScriptApi& api) : Api(api) {
  DeclarePasScriptApi(Eng.Library(), Api);
  Eng.SetLanguage(TScriptLanguage::Pascal);
  // Pending events run between lines: the window repaints and Stop works.
  Eng.OnLine = [](TScriptEngine&, int) { Services().ProcessMessages(); };
  TScriptLibrary& lib = Eng.Library();
  Eng.OnExecute = [&lib](TScriptEngine& e) {
    e.BindVariable("InputForm", NewObject(&InputFormModel(), lib.FindClass("TInputForm"), false));
    e.BindVariable("Application",
                   NewObject(ApplicationObject(), lib.FindClass("TApplication"), false));
    // The host is no form: Self stays nil rather than an object of another kind.
    e.BindVariable("Self", NewObject(nullptr, lib.FindClass("TForm"), false));
  };
}

TPasScript& PasScript() {
  static TPasScript host;
  return host;
}

std::string TPasScript::ErrorText() const {
  const TRuntimeError& e = Eng.LastError();
  return e.Text + " at " + std::to_string(e.Proc) + "." + std::to_string(e.Pos);
}

std::string TPasScript::KeepCurrentCode() {
  auto code = Eng.GetCode();
  for (const auto& [key, kept] : Kept)
    if (kept == code) return key;
  std::string key = "pascode:" + std::to_string(++KeptCount);
  Kept[key] = code;
  return key;
}

std::shared_ptr<const TCompiledCode> TPasScript::KeptCode(const std::string& key) const {
  auto it = Kept.find(key);
  return it == Kept.end() ? nullptr : it->second;
}

bool TPasScript::ExecuteWithApi() {
  TRunningScript running;
  running.ScriptFileName = ScriptFileName;
  running.Language = LangPascalScript;
  running.HasProc = [this](const std::string& name) { return Eng.FindProc(name) > 0; };
  running.Compiled = [this] { return KeepCurrentCode(); };
  TRunningScript* previous = Api.Running;
  Api.Running = &running;
  const bool ok = Eng.Execute();
  Api.Running = previous;
  return ok;
}

bool TPasScript::RunPage(const std::string& path, const std::string& text, TCaret* caret) {
  if (Eng.IsRunning()) return false;
  const std::string name = std::filesystem::path(path).filename().string();
  Eng.SetScript(text);
  ScriptFileName = path;
  TAppServices& s = Services();
  s.AddMessage(name + ": Compiling... ");
  if (!Eng.Compile()) {
    bool placed = false;
    for (const TCompilerMessage& m : Eng.Messages()) {
      s.AddMessage("Compiler: " + CompilerMessageText(m));
      if (!placed && m.Kind == TCompilerMessage::TKind::Error && caret) {
        *caret = {m.Line, m.Col};
        placed = true;
      }
    }
    s.AddMessage(name + ": Compiling failed");
    return false;
  }
  s.ReplaceLastMessage(name + ": Executing... ");
  const auto start = std::chrono::steady_clock::now();
  if (ExecuteWithApi()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    s.AddMessage("Successful executed in " + std::to_string(ms) + " ms");
    return true;
  }
  if (caret) *caret = {Eng.LastError().Line, Eng.LastError().Col};
  s.AddMessage(name + ": " + ErrorText());
  return false;
}

bool TPasScript::RunDeviceScript(const std::string& fileName, const std::string& text,
                                 std::vector<std::string>& lines) {
  if (Eng.IsRunning()) return false;
  ScriptFileName = fileName;
  Eng.SetScript(text);
  if (!Eng.Compile()) {
    for (const TCompilerMessage& m : Eng.Messages())
      lines.push_back("Compiler: " + CompilerMessageText(m));
    return false;
  }
  if (ExecuteWithApi()) return true;
  lines.push_back(fileName + ": " + ErrorText());
  return false;
}

bool TPasScript::RunAction(const std::string& compiled, const std::string& procName) {
  // Loading other code into a running engine would pull it from under the script.
  if (Eng.IsRunning()) {
    Services().AddMessage(procName + ": a script is running; the action was not started");
    return false;
  }
  auto code = KeptCode(compiled);
  if (!code || !Eng.LoadCode(code)) {
    Services().AddMessage(procName + ": the action's script is not loaded");
    return false;
  }
  TRunningScript running;
  running.ScriptFileName = ScriptFileName;
  running.HasProc = [this](const std::string& name) { return Eng.FindProc(name) > 0; };
  running.Compiled = [compiled] { return compiled; };
  TRunningScript* previous = Api.Running;
  Api.Running = &running;
  const bool ok = Eng.CallProc(procName);
  Api.Running = previous;
  if (!ok) Services().AddMessage(procName + ": " + ErrorText());
  return ok;
}

void InstallActionRunner(TPasScript& host) {
  SetActionScriptRunner(
      [&host](std::uint8_t language, const std::string& compiled, const std::string& procName) {
        if (language == LangPascalScript)
          host.RunAction(compiled, procName);
        else
          Services().AddMessage(procName + ": this script language has no host yet");
      });
}

} // namespace kv::script
