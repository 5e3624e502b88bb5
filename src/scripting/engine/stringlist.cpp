#include "scripting/engine/stdlib.h"

#include "scripting/engine/types.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kv::script {

namespace {

struct TStringListObj {
  std::vector<std::string> Items;
  bool Sorted = false;
  char Delimiter = ',';
  bool StrictDelimiter = false;
};

TStringListObj& List(THostCall& c) {
  return *static_cast<TStringListObj*>(c.Self);
}

[[noreturn]] void ListError(const std::string& text) {
  throw TScriptError(text, "EStringListError");
}

void CheckIndex(const TStringListObj& l, int64_t i) {
  if (i < 0 || i >= static_cast<int64_t>(l.Items.size()))
    ListError("List index out of bounds (" + std::to_string(i) + ")");
}

void CheckUnsorted(const TStringListObj& l) {
  if (l.Sorted) ListError("Operation not allowed on sorted list");
}

// Lists sort and search without case, as the native ones do.
bool Before(const std::string& a, const std::string& b) {
  return Lower(a) < Lower(b);
}

// Adds keeping a sorted list sorted; a sorted list ignores a duplicate and
// answers the index of the item it already holds.
int64_t AddItem(TStringListObj& l, const std::string& s) {
  if (!l.Sorted) {
    l.Items.push_back(s);
    return static_cast<int64_t>(l.Items.size()) - 1;
  }
  auto it = std::lower_bound(l.Items.begin(), l.Items.end(), s, Before);
  const int64_t at = it - l.Items.begin();
  if (it == l.Items.end() || !SameText(*it, s)) l.Items.insert(it, s);
  return at;
}

size_t NameEnd(const std::string& item) {
  return item.find('=');
}

int64_t IndexOfName(const TStringListObj& l, const std::string& name) {
  for (size_t i = 0; i < l.Items.size(); ++i) {
    const size_t eq = NameEnd(l.Items[i]);
    if (eq != std::string::npos && SameText(l.Items[i].substr(0, eq), name))
      return static_cast<int64_t>(i);
  }
  return -1;
}

// Items with blanks (unless the delimiter is strict), the delimiter or quotes
// are quoted, inner quotes doubled; a lone empty item is "" so that it survives.
std::string Delimited(const TStringListObj& l, char delimiter, bool strict) {
  std::string t;
  for (size_t i = 0; i < l.Items.size(); ++i) {
    const std::string& s = l.Items[i];
    bool quote = l.Items.size() == 1 && s.empty();
    for (unsigned char ch : s)
      if ((!strict && ch <= ' ') || ch == static_cast<unsigned char>(delimiter) || ch == '"')
        quote = true;
    if (i) t += delimiter;
    if (!quote) {
      t += s;
      continue;
    }
    t += '"';
    for (char ch : s)
      t += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    t += '"';
  }
  return t;
}

// Items end at the delimiter, and at a blank unless the delimiter is strict;
// quoted items may hold both.
void SetDelimited(TStringListObj& l, const std::string& t, char delimiter, bool strict) {
  l.Items.clear();
  size_t i = 0;
  const auto blank = [&](size_t at) { return !strict && static_cast<unsigned char>(t[at]) <= ' '; };
  const auto skipBlanks = [&] {
    while (i < t.size() && blank(i))
      ++i;
  };
  skipBlanks();
  while (i < t.size()) {
    std::string item;
    if (t[i] == '"') {
      ++i;
      while (i < t.size()) {
        if (t[i] == '"') {
          if (i + 1 < t.size() && t[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += t[i++];
      }
      while (i < t.size() && t[i] != delimiter && !blank(i))
        item += t[i++];
    } else {
      while (i < t.size() && t[i] != delimiter && !blank(i))
        item += t[i++];
    }
    AddItem(l, item);
    skipBlanks();
    if (i < t.size() && t[i] == delimiter) {
      ++i;
      skipBlanks();
      if (i == t.size()) AddItem(l, "");
    }
  }
}

void SetText(TStringListObj& l, const std::string& t) {
  l.Items.clear();
  size_t start = 0;
  while (start < t.size()) {
    size_t nl = t.find('\n', start);
    std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AddItem(l, line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

std::string Text(const TStringListObj& l) {
  std::string t;
  for (auto& s : l.Items)
    t += s + "\n";
  return t;
}

void RegisterItems(TClassDef& strs) {
  strs.AddMethod("function Add(const S: string): Integer",
                 [](THostCall& c) { c.SetInt(AddItem(List(c), c.Str(0))); });
  strs.AddMethod("procedure Insert(Index: Integer; const S: string)", [](THostCall& c) {
    auto& l = List(c);
    CheckUnsorted(l);
    int64_t i = c.Int(0);
    if (i < 0 || i > static_cast<int64_t>(l.Items.size()))
      ListError("List index out of bounds (" + std::to_string(i) + ")");
    l.Items.insert(l.Items.begin() + i, c.Str(1));
  });
  strs.AddMethod("procedure Delete(Index: Integer)", [](THostCall& c) {
    auto& l = List(c);
    CheckIndex(l, c.Int(0));
    l.Items.erase(l.Items.begin() + c.Int(0));
  });
  strs.AddMethod("procedure Clear", [](THostCall& c) { List(c).Items.clear(); });
  strs.AddMethod("function IndexOf(const S: string): Integer", [](THostCall& c) {
    auto& l = List(c);
    for (size_t i = 0; i < l.Items.size(); ++i)
      if (SameText(l.Items[i], c.Str(0))) {
        c.SetInt(static_cast<int64_t>(i));
        return;
      }
    c.SetInt(-1);
  });
  strs.AddMethod("procedure Exchange(Index1, Index2: Integer)", [](THostCall& c) {
    auto& l = List(c);
    CheckUnsorted(l);
    CheckIndex(l, c.Int(0));
    CheckIndex(l, c.Int(1));
    std::swap(l.Items[static_cast<size_t>(c.Int(0))], l.Items[static_cast<size_t>(c.Int(1))]);
  });
  strs.AddMethod("procedure Move(CurIndex, NewIndex: Integer)", [](THostCall& c) {
    auto& l = List(c);
    CheckUnsorted(l);
    CheckIndex(l, c.Int(0));
    CheckIndex(l, c.Int(1));
    std::string s = std::move(l.Items[static_cast<size_t>(c.Int(0))]);
    l.Items.erase(l.Items.begin() + c.Int(0));
    l.Items.insert(l.Items.begin() + c.Int(1), std::move(s));
  });
  strs.AddMethod("procedure AddStrings(Strings: TStrings)", [](THostCall& c) {
    auto* from = static_cast<TStringListObj*>(ObjectPtr(c.Arg(0)));
    if (!from) throw TScriptError("Invalid pointer operation");
    const std::vector<std::string> items = from->Items; // the list may be itself
    for (auto& s : items)
      AddItem(List(c), s);
  });
  strs.AddProperty(
      "Count", "Integer",
      [](THostCall& c) { c.SetInt(static_cast<int64_t>(List(c).Items.size())); }, nullptr);
  strs.AddIndexedProperty(
      "Strings", "Integer", "string",
      [](THostCall& c) {
        auto& l = List(c);
        CheckIndex(l, c.Int(0));
        c.SetStr(l.Items[static_cast<size_t>(c.Int(0))]);
      },
      [](THostCall& c) {
        auto& l = List(c);
        CheckIndex(l, c.Int(0));
        CheckUnsorted(l);
        l.Items[static_cast<size_t>(c.Int(0))] = c.Str(1);
      },
      true);
}

void RegisterTexts(TClassDef& strs) {
  strs.AddProperty(
      "Text", "string", [](THostCall& c) { c.SetStr(Text(List(c))); },
      [](THostCall& c) { SetText(List(c), c.Str(0)); });
  strs.AddProperty(
      "CommaText", "string", [](THostCall& c) { c.SetStr(Delimited(List(c), ',', false)); },
      [](THostCall& c) { SetDelimited(List(c), c.Str(0), ',', false); });
  strs.AddProperty(
      "DelimitedText", "string",
      [](THostCall& c) {
        auto& l = List(c);
        c.SetStr(Delimited(l, l.Delimiter, l.StrictDelimiter));
      },
      [](THostCall& c) {
        auto& l = List(c);
        SetDelimited(l, c.Str(0), l.Delimiter, l.StrictDelimiter);
      });
  strs.AddProperty(
      "Delimiter", "Char",
      [](THostCall& c) { c.SetInt(static_cast<unsigned char>(List(c).Delimiter)); },
      [](THostCall& c) { List(c).Delimiter = static_cast<char>(c.Int(0)); });
  strs.AddProperty(
      "StrictDelimiter", "Boolean", [](THostCall& c) { c.SetBool(List(c).StrictDelimiter); },
      [](THostCall& c) { List(c).StrictDelimiter = c.Bool(0); });
  strs.AddMethod("procedure LoadFromFile(const FileName: string)", [](THostCall& c) {
    std::ifstream in(c.Str(0), std::ios::binary);
    if (!in) throw TScriptError("Unable to open file \"" + c.Str(0) + "\"", "EFOpenError");
    std::ostringstream s;
    s << in.rdbuf();
    SetText(List(c), s.str());
  });
  strs.AddMethod("procedure SaveToFile(const FileName: string)", [](THostCall& c) {
    std::ofstream out(c.Str(0), std::ios::binary | std::ios::trunc);
    if (out) out << Text(List(c));
    if (!out) throw TScriptError("Unable to create file \"" + c.Str(0) + "\"", "EFCreateError");
  });
}

// "Name=Value" items.
void RegisterValues(TClassDef& strs) {
  strs.AddMethod("function IndexOfName(const Name: string): Integer",
                 [](THostCall& c) { c.SetInt(IndexOfName(List(c), c.Str(0))); });
  strs.AddIndexedProperty(
      "Names", "Integer", "string",
      [](THostCall& c) {
        auto& l = List(c);
        CheckIndex(l, c.Int(0));
        const std::string& s = l.Items[static_cast<size_t>(c.Int(0))];
        const size_t eq = NameEnd(s);
        c.SetStr(eq == std::string::npos ? std::string() : s.substr(0, eq));
      },
      nullptr, false);
  strs.AddIndexedProperty(
      "ValueFromIndex", "Integer", "string",
      [](THostCall& c) {
        auto& l = List(c);
        CheckIndex(l, c.Int(0));
        const std::string& s = l.Items[static_cast<size_t>(c.Int(0))];
        const size_t eq = NameEnd(s);
        c.SetStr(eq == std::string::npos ? std::string() : s.substr(eq + 1));
      },
      nullptr, false);
  strs.AddIndexedProperty(
      "Values", "string", "string",
      [](THostCall& c) {
        auto& l = List(c);
        const int64_t i = IndexOfName(l, c.Str(0));
        c.SetStr(i < 0 ? std::string()
                       : l.Items[static_cast<size_t>(i)].substr(
                             NameEnd(l.Items[static_cast<size_t>(i)]) + 1));
      },
      [](THostCall& c) {
        // An empty value keeps its "Name=" line: nothing is dropped behind the script's back.
        auto& l = List(c);
        const int64_t i = IndexOfName(l, c.Str(0));
        const std::string item = c.Str(0) + "=" + c.Str(1);
        if (i < 0)
          AddItem(l, item);
        else if (l.Sorted) {
          l.Items.erase(l.Items.begin() + i);
          AddItem(l, item);
        } else {
          l.Items[static_cast<size_t>(i)] = item;
        }
      },
      false);
}

} // namespace

void RegisterStringList(TScriptLibrary& lib) {
  TClassDef& strs = lib.AddClass("TStrings", "TObject");
  RegisterItems(strs);
  RegisterTexts(strs);
  RegisterValues(strs);

  TClassDef& sl = lib.AddClass("TStringList", "TStrings");
  sl.Destroy = [](void* p) { delete static_cast<TStringListObj*>(p); };
  sl.AddConstructor("constructor Create",
                    [](THostCall& c) { c.Result = NewObject(new TStringListObj, c.Class, true); });
  sl.AddMethod("procedure Sort", [](THostCall& c) {
    auto& l = List(c).Items;
    std::stable_sort(l.begin(), l.end(), Before);
  });
  sl.AddProperty(
      "Sorted", "Boolean", [](THostCall& c) { c.SetBool(List(c).Sorted); },
      [](THostCall& c) {
        auto& l = List(c);
        l.Sorted = c.Bool(0);
        if (l.Sorted) std::stable_sort(l.Items.begin(), l.Items.end(), Before);
      });
}

} // namespace kv::script
