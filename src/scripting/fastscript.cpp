#include "scripting/fastscript.h"

#include "scripting/engine/headlessrun.h"
#include "scripting/fsapi.h"
#include "shell/appservices.h"

#include <chrono>
#include <filesystem>

namespace kv::script {

TFastScript::TFastScript(TScriptApi& api) : Api(api) {
  DeclareFastScriptApi(Eng.Library(), Api);
  Eng.SetLanguage(TScriptLanguage::PascalScript);
  // Pending events run between lines: the window repaints and Stop works.
  Eng.OnLine = [](TScriptEngine&, int) { Services().ProcessMessages(); };
}

TFastScript& FastScript() {
  static TFastScript host;
  return host;
}

std::string SyntaxNameOf(int language) {
  switch (language) {
  case 1: return "PascalScript";
  case 2: return "JScript";
  case 3: return "C++Script";
  case 4: return "BasicScript";
  default: return "";
  }
}

bool TFastScript::SetSyntaxName(const std::string& name) {
  for (int code = 1; code <= 4; ++code)
    if (SyntaxNameOf(code) == name) {
      Syntax = name;
      Eng.SetLanguage(static_cast<TScriptLanguage>(code));
      return true;
    }
  return false;
}

bool TFastScript::RunPage(const std::string& path, const std::string& text, TCaret* caret) {
  if (Eng.IsRunning()) return false;
  TAppServices& s = Services();
  ScriptFileName = path;
  Eng.SetScript(text);
  if (!Eng.Compile()) {
    for (const TCompilerMessage& m : Eng.Messages())
      if (m.Kind == TCompilerMessage::TKind::Error) {
        if (caret) *caret = {m.Line, m.Col};
        s.AddMessage(std::filesystem::path(path).filename().string() + ": " + m.Text);
        break;
      }
    return false;
  }
  s.AddMessage("Compiled OK, Running...");
  s.ProcessMessages();
  const auto start = std::chrono::steady_clock::now();
  TRunningScript running;
  running.ScriptFileName = path;
  running.Language = static_cast<std::uint8_t>(Eng.Language());
  running.HasProc = [this](const std::string& n) { return Eng.FindProc(n) > 0; };
  running.Compiled = [] { return std::string(); };
  TRunningScript* previous = Api.Running;
  Api.Running = &running;
  const bool ok = Eng.Execute();
  Api.Running = previous;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
          .count();
  if (!ok) {
    if (caret) *caret = {Eng.LastError().Line, Eng.LastError().Col};
    s.AddMessage(Eng.LastError().Text);
  }
  s.AddMessage("Executed in " + std::to_string(ms) + " ms");
  return ok;
}

} // namespace kv::script
