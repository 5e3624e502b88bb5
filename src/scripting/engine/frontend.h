#pragma once
#include "scripting/engine/ast.h"
#include "scripting/engine/compiler.h"

#include <string>

namespace kv::script {

// The program's script language codes: which front end reads a script.
enum class TScriptLanguage : int {
  Pascal = 0,       // the Pascal Script engine's dialect
  PascalScript = 1, // the four dialects of the second engine
  JScript = 2,
  CppScript = 3,
  BasicScript = 4
};

// Source text to the shared syntax tree; throws TSourceError with the
// position of the fault.
TNodePtr ParseScript(TScriptLanguage language, const std::string& source);
// The dialect's case rule and typing rules for the code generator.
TCompileOptions LanguageOptions(TScriptLanguage language);

// "pascal", "pascalscript", "jscript", "c++script", "basicscript" (any case).
bool LanguageFromName(const std::string& name, TScriptLanguage& language);
const char* LanguageName(TScriptLanguage language);
// ".js" JScript, ".cpp" C++Script, ".vb" BasicScript, ".pas"/".ksc"/".kds" Pascal.
bool LanguageFromExtension(const std::string& path, TScriptLanguage& language);
// A first non-blank line "#language NAME" (blanks and case do not matter:
// "# Language JScript") names the language; the line is blanked (its line
// break kept, so positions stay right). False without such a line; throws
// TSourceError when the name is unknown.
bool TakeLanguageLine(std::string& source, TScriptLanguage& language);

} // namespace kv::script
