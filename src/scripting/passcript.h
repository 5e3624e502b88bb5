#pragma once

#include "scripting/actionrunner.h"
#include "scripting/scripthost.h"

#include <string>

namespace kv::script {

// The Pascal Script host: the engine with the program's declarations, and
// the message lines of a page run.
class TPasScript : public TScriptHost {
public:
  explicit TPasScript(TScriptApi& api = ScriptApi());

  // Where a failed compile or run puts the editor's caret.
  struct TCaret {
    int Line = 0, Col = 0;
  };
  // Runs a script page's text with the message-panel lines of a run; does
  // nothing (false) while a script is running.
  bool RunPage(const std::string& path, const std::string& text, TCaret* caret = nullptr);
};

// The one host of the program, made on first use.
TPasScript& PasScript();

} // namespace kv::script
