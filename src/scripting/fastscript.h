#pragma once

#include "scripting/engine/scriptengine.h"
#include "scripting/scriptapi.h"

#include <string>

namespace kv::script {

// The host of the four dialects (PascalScript, JScript, C++Script,
// BasicScript): one engine with the program's binding module, the syntax
// chosen by name, and the message lines of a page run.
class TFastScript {
public:
  explicit TFastScript(TScriptApi& api = ScriptApi());
  TFastScript(const TFastScript&) = delete;
  TFastScript& operator=(const TFastScript&) = delete;

  TScriptEngine& Engine() { return Eng; }
  bool IsRunning() const { return Eng.IsRunning(); }
  void Stop() { Eng.Stop(); }

  // "PascalScript", "JScript", "C++Script", "BasicScript"; false (nothing
  // changed) for any other name.
  bool SetSyntaxName(const std::string& name);
  const std::string& SyntaxName() const { return Syntax; }

  std::string ScriptFileName;

  struct TCaret {
    int Line = 0, Col = 0; // counted from 1; 0 when there is no position
  };
  // Compiles and runs a page's text in the current syntax: "Compiled OK,
  // Running...", "Executed in N ms" (also after an exception), or the error
  // with its unit and the caret on it. Does nothing (false) while running.
  bool RunPage(const std::string& path, const std::string& text, TCaret* caret = nullptr);

private:
  TScriptApi& Api;
  TScriptEngine Eng;
  std::string Syntax = "PascalScript";
};

// The one host of the program, made on first use.
TFastScript& FastScript();

// The syntax name of a language code (1-4), empty for the others.
std::string SyntaxNameOf(int language);

} // namespace kv::script
