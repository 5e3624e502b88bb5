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
    break;
  case TScriptLanguage::CppScript:
    o.CaseSensitive = true;
    o.Loose = true;
    o.ZeroBasedStrings = true;
    o.IeeeDivision = true;
    o.CallsNeedParens = true;
    break;
  case TScriptLanguage::BasicScript:
    o.Loose = true;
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
  size_t start = 0;
  if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3; // UTF-8 mark
  static const std::string kTag = "#language";
  if (source.size() < start + kTag.size() || !SameText(source.substr(start, kTag.size()), kTag))
    return false;
  size_t end = source.find('\n', start);
  if (end == std::string::npos) end = source.size();
  std::string name = source.substr(start + kTag.size(), end - start - kTag.size());
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
    name.pop_back();
  size_t first = name.find_first_not_of(" \t");
  name = first == std::string::npos ? std::string() : name.substr(first);
  if (!LanguageFromName(name, language))
    throw TSourceError{"Unknown script language '" + name + "'", 1,
                       static_cast<int>(kTag.size()) + 2};
  source.replace(start, end - start, std::string());
  return true;
}

} // namespace kv::script
