#include "scripting/passcript.h"

#include "scripting/apibind.h"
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

TPasScript::TPasScript(TScriptApi& api) : TScriptHost(api, "pascode") {
  DeclarePasScriptApi(Eng.Library(), Api);
  Eng.SetLanguage(TScriptLanguage::Pascal);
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

} // namespace kv::script
