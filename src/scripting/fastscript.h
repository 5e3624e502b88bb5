#pragma once

#include "scripting/scripthost.h"

#include <cstdint>
#include <string>

namespace kv::script {

// The host of the four dialects (PascalScript, JScript, C++Script,
// BasicScript): one engine with the program's binding module, the syntax
// chosen by name, and the message lines of a page run.
class TFastScript : public TScriptHost {
public:
  explicit TFastScript(TScriptApi& api = ScriptApi());

  // "PascalScript", "JScript", "C++Script", "BasicScript"; false (nothing
  // changed) for any other name.
  bool SetSyntaxName(const std::string& name);
  const std::string& SyntaxName() const { return Syntax; }

  struct TCaret {
    int Line = 0, Col = 0; // counted from 1; 0 when there is no position
  };
  // Compiles and runs a page's text in the current syntax: "Compiled OK,
  // Running...", "Executed in N ms" (also after an exception), or the error
  // with its unit and the caret on it. Does nothing (false) while running.
  bool RunPage(const std::string& path, const std::string& text, TCaret* caret = nullptr);

protected:
  // A first line "#language NAME" is the file's business, not the dialect's.
  std::string Source(const std::string& text) const override;

private:
  std::string Syntax = "PascalScript";
};

// The one host of the program, made on first use.
TFastScript& FastScript();

// The syntax name of a language code (1-4), empty for the others.
std::string SyntaxNameOf(int language);

// The language code of a script file by its extension, as script pages
// choose it: ".pas" 1, ".js" 2, ".cpp" 3, ".vb" 4, ".ksc" and ".kds" 0,
// any other 5 (case does not matter).
std::uint8_t LanguageOfFileName(const std::string& path);

} // namespace kv::script
