#include "scripting/fastscript.h"

#include "devices/devactionlist.h"
#include "scripting/engine/headlessrun.h"
#include "scripting/engine/types.h"
#include "scripting/fsapi.h"
#include "shell/appservices.h"

#include <chrono>
#include <filesystem>

namespace kv::script {

TFastScript::TFastScript(TScriptApi& api) : TScriptHost(api, "fscode") {
  DeclareFastScriptApi(Eng.Library(), Api);
  Eng.SetLanguage(TScriptLanguage::PascalScript);
}

TFastScript& FastScript() {
  static TFastScript host;
  return host;
}

std::string SyntaxNameOf(int language) {
  switch (language) {
  case 1:
    return "PascalScript";
  case 2:
    return "JScript";
  case 3:
    return "C++Script";
  case 4:
    return "BasicScript";
  default:
    return "";
  }
}

std::uint8_t LanguageOfFileName(const std::string& path) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  if (ext == ".pas") return LangFsPascal;
  if (ext == ".js") return LangFsJScript;
  if (ext == ".cpp") return LangFsCpp;
  if (ext == ".vb") return LangFsBasic;
  if (ext == ".ksc" || ext == ".kds") return LangPascalScript;
  return LangNone;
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
  Eng.SetScript(Source(text));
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
  const bool ok = ExecuteWithApi();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  if (!ok) {
    if (caret) *caret = {Eng.LastError().Line, Eng.LastError().Col};
    s.AddMessage(Eng.LastError().Text);
  }
  s.AddMessage("Executed in " + std::to_string(ms) + " ms");
  return ok;
}

std::string TFastScript::Source(const std::string& text) const {
  std::string source = text;
  TScriptLanguage named;
  try {
    if (TakeLanguageLine(source, named)) return source;
  } catch (const TSourceError&) {
    // An unknown name stays for the compiler to point at.
  }
  return text;
}

} // namespace kv::script
