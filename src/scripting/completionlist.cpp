#include "scripting/completionlist.h"

#include "scripting/engine/library.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace kv::script {

namespace {

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The declaration without its leading word: "function F(...)" -> "F(...)".
std::string AfterFirstBlank(const std::string& declaration) {
  const auto blank = declaration.find(' ');
  return blank == std::string::npos ? declaration : declaration.substr(blank + 1);
}

std::string FirstWord(const std::string& text) {
  return Upper(text.substr(0, text.find(' ')));
}

std::string TypeText(const TNode* type) {
  if (!type) return "";
  switch (type->Kind) {
  case TNodeKind::TypeName:
    return type->Name;
  case TNodeKind::TypeArray:
    return "array of " + TypeText(type->Kids.empty() ? nullptr : type->Kids.back().get());
  case TNodeKind::TypeSet:
    return "set of " + TypeText(type->Kid(0));
  case TNodeKind::TypeProc:
    return type->Flags & nfFunction ? "function" : "procedure";
  case TNodeKind::TypeRecord:
    return "record";
  default:
    return "";
  }
}

std::string ValueText(const TValue& value) {
  switch (value.Tag) {
  case TTag::Int:
    return std::to_string(value.I);
  case TTag::Float: {
    std::string text = std::to_string(value.F);
    while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.')
      text.pop_back();
    return text;
  }
  case TTag::Str:
    return "'" + value.AsString() + "'";
  default:
    return "";
  }
}

// Words that lead an item's text without naming it.
const char* const LeadWords[] = {"TYPE ",        "CONST ",      "PROPERTY ", "VAR ",
                                 "EVENT ",       "METHOD ",     "FUNCTION ", "PROCEDURE ",
                                 "CONSTRUCTOR ", "DESTRUCTOR ", ">>>>>>>>"};

std::string WithoutLeadWords(std::string text) {
  for (bool again = true; again;) {
    again = false;
    const std::string upper = Upper(text);
    for (const char* word : LeadWords)
      if (StartsWith(upper, word)) {
        text.erase(0, std::char_traits<char>::length(word));
        again = true;
        break;
      }
  }
  return text;
}

bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

void TCompletionList::Clear() {
  List.clear();
  Hints.clear();
}

void TCompletionList::Build(const TScriptLibrary& library) {
  Clear();
  // Event types are procedure types; a property of one is an event.
  std::set<std::string> eventTypes;
  for (const auto& entry : library.Entries())
    if (entry->Kind == TScriptLibrary::TKind::Type && entry->Node &&
        entry->Node->Kind == TNodeKind::TypeProc)
      eventTypes.insert(Upper(entry->Name));

  for (const auto& entry : library.Entries()) {
    switch (entry->Kind) {
    case TScriptLibrary::TKind::Function: {
      const std::string& declaration = entry->Function->Declaration;
      const std::string text = AfterFirstBlank(declaration);
      const std::string word = FirstWord(declaration);
      if (word == "FUNCTION")
        List.push_back({text, ctFunction});
      else if (word == "PROCEDURE")
        List.push_back({text, ctProcedure});
      else
        List.push_back({">>>>>>>>" + text, ctProcedure});
      Hints.push_back(text);
      break;
    }
    case TScriptLibrary::TKind::Class: {
      const TClassDef& cls = *entry->Class;
      const std::string owner = " (" + cls.Name + ") ";
      List.push_back(
          {"type " + cls.Name + " = class(" + (cls.Parent ? cls.Parent->Name : "") + ")", ctNone});
      for (const auto& property : cls.Properties) {
        const TNode* type = property->Type.get();
        const bool isEvent =
            type && (type->Kind == TNodeKind::TypeProc ||
                     (type->Kind == TNodeKind::TypeName && eventTypes.count(Upper(type->Name))));
        if (isEvent)
          List.push_back({property->Name + owner, ctEvent});
        else if (property->IndexType)
          List.push_back({"property " + property->Name + "[" + TypeText(property->IndexType.get()) +
                              "]: " + TypeText(type) + owner,
                          ctNone});
        else
          List.push_back({property->Name + ": " + TypeText(type) + owner, ctProperty});
      }
      for (const auto& method : cls.Methods)
        List.push_back({AfterFirstBlank(method->Declaration) + owner, ctMethod});
      break;
    }
    case TScriptLibrary::TKind::Constant:
      List.push_back({"const " + entry->Name + ": " + TypeText(entry->Node.get()) + " = " +
                          ValueText(entry->Value),
                      ctNone});
      break;
    case TScriptLibrary::TKind::Variable:
      List.push_back({entry->Name + ": " + TypeText(entry->Node.get()), ctVar});
      break;
    case TScriptLibrary::TKind::Type:
      break;
    }
  }
}

std::string TCompletionList::KindPrefix(int tag) {
  switch (tag) {
  case ctNone:
    return "";
  case ctVar:
    return "var ";
  case ctProperty:
    return "property ";
  case ctEvent:
    return "event ";
  case ctMethod:
    return "method ";
  case ctFunction:
    return "function ";
  case ctProcedure:
    return "procedure ";
  default:
    return "const ";
  }
}

std::vector<TCompletionItem> TCompletionList::Offer(const std::string& token) const {
  const auto dot = token.rfind('.');
  const std::string last = Upper(dot == std::string::npos ? token : token.substr(dot + 1));
  std::vector<TCompletionItem> offered;
  for (const TCompletionItem& item : List) {
    // Any case matches; so does the name behind a leading "type " or "const ",
    // so that typing a constant's or class's name finds it.
    const std::string upper = Upper(item.Text);
    if (last.empty() || StartsWith(upper, last) ||
        StartsWith(Upper(WithoutLeadWords(item.Text)), last))
      offered.push_back({KindPrefix(item.Tag) + item.Text, item.Tag});
  }
  return offered;
}

std::string TCompletionList::HintFor(const std::string& name) const {
  const std::string wanted = Upper(name);
  for (const std::string& hint : Hints) {
    const std::string bare = WithoutLeadWords(hint);
    std::size_t end = 0;
    while (end < bare.size() && IsIdentChar(bare[end]))
      ++end;
    if (end > 0 && Upper(bare.substr(0, end)) == wanted) return hint;
  }
  return "";
}

std::string TCompletionList::NameOf(const std::string& offered) {
  std::string text = WithoutLeadWords(offered);
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ')
    ++start;
  std::size_t end = start;
  while (end < text.size() && IsIdentChar(text[end]))
    ++end;
  return text.substr(start, end - start);
}

} // namespace kv::script
