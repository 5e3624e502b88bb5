#include "scripting/engine/frontend.h"

#include "scripting/engine/basicparser.h"
#include "scripting/engine/cppparser.h"
#include "scripting/engine/jsparser.h"
#include "scripting/engine/parser.h"
#include "scripting/engine/types.h"

namespace kv::script {

TNodePtr ParseScript(TScriptLanguage language, const std::string& source) {
  switch (language) {
  case TScriptLanguage::JScript:
    return TJsParser(source).ParseProgram();
  case TScriptLanguage::CppScript:
    return TCppParser(source).ParseProgram();
  case TScriptLanguage::BasicScript:
    return TBasicParser(source).ParseProgram();
  case TScriptLanguage::PascalScript:
    return TPasParser(source, true).ParseProgram();
  case TScriptLanguage::Pascal:
    break;
  }
  return TPasParser(source).ParseProgram();
}

TCompileOptions LanguageOptions(TScriptLanguage language) {
  TCompileOptions o;
  switch (language) {
  case TScriptLanguage::JScript:
    o.CaseSensitive = true;
    o.Loose = true;
    o.ZeroBasedStrings = true;
    o.IeeeDivision = true;
    o.CallsNeedParens = true;
    o.JsNumbers = true;
    o.ThrowAnyValue = true;
    break;
  case TScriptLanguage::CppScript:
    o.CaseSensitive = true;
    o.Loose = true;
    o.ZeroBasedStrings = true;
    o.IeeeDivision = true;
    o.CallsNeedParens = true;
    o.CIntegers = true;
    o.ThrowAnyValue = true;
    break;
  case TScriptLanguage::BasicScript:
    o.Loose = true;
    o.VbConventions = true;
    break;
  case TScriptLanguage::Pascal:
  case TScriptLanguage::PascalScript:
    break;
  }
  return o;
}

namespace {
struct TLangName {
  const char* Name;
  TScriptLanguage Language;
};
constexpr TLangName kNames[] = {{"pascal", TScriptLanguage::Pascal},
                                {"pascalscript", TScriptLanguage::PascalScript},
                                {"jscript", TScriptLanguage::JScript},
                                {"c++script", TScriptLanguage::CppScript},
                                {"basicscript", TScriptLanguage::BasicScript}};
} // namespace

bool LanguageFromName(const std::string& name, TScriptLanguage& language) {
  for (auto& n : kNames)
    if (SameText(name, n.Name)) {
      language = n.Language;
      return true;
    }
  return false;
}

const char* LanguageName(TScriptLanguage language) {
  for (auto& n : kNames)
    if (n.Language == language) return n.Name;
  return "pascal";
}

bool LanguageFromExtension(const std::string& path, TScriptLanguage& language) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = Lower(path.substr(dot));
  if (ext == ".js")
    language = TScriptLanguage::JScript;
  else if (ext == ".cpp")
    language = TScriptLanguage::CppScript;
  else if (ext == ".vb")
    language = TScriptLanguage::BasicScript;
  else if (ext == ".pas" || ext == ".ksc" || ext == ".kds")
    language = TScriptLanguage::Pascal;
  else
    return false;
  return true;
}

bool TakeLanguageLine(std::string& source, TScriptLanguage& language) {
  // the first line that is not blank, read without its blanks and case
  size_t start = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // UTF-8 mark
  int line = 1;
  for (;;) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string text;
    for (size_t k = start; k < end; ++k)
      if (source[k] != ' ' && source[k] != '\t' && source[k] != '\r') text += source[k];
    if (!text.empty()) {
      static const std::string kTag = "#language";
      if (Lower(text).compare(0, kTag.size(), kTag) != 0) return false;
      std::string name = text.substr(kTag.size());
      if (!LanguageFromName(name, language))
        throw TSourceError{"Unknown script language '" + name + "'", line, 1};
      source.replace(start, end - start, std::string()); // the line break stays
      return true;
    }
    if (end >= source.size()) return false;
    start = end + 1;
    ++line;
  }
}

} // namespace kv::script
