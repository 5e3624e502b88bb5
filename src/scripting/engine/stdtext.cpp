#include "scripting/engine/stdlib.h"

#include "scripting/engine/types.h"
#include "scripting/engine/vm.h"

#include <algorithm>

namespace kv::script {

namespace {

std::string Upper(std::string s) {
  for (auto& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return s;
}

int Sign(int r) {
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Both separators count: scripts written on either system keep working.
bool IsPathDelimiter(char ch) {
  return ch == '/' || ch == '\\';
}

// Index just past the last path delimiter, 0 when there is none.
size_t NameStart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsPathDelimiter(path[i - 1])) return i;
  return 0;
}

// Position of the extension's dot in the file name, npos when it has none;
// a name that starts with its only dot (".profile") has no extension.
size_t ExtensionDot(const std::string& path) {
  const size_t start = NameStart(path);
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

// Copy's clamping of a 1-based start and a count.
std::string Slice(const std::string& s, int64_t index, int64_t count) {
  index = std::max<int64_t>(index, 1);
  const int64_t len = static_cast<int64_t>(s.size());
  if (index > len || count <= 0) return {};
  return s.substr(static_cast<size_t>(index - 1),
                  static_cast<size_t>(std::min(count, len - index + 1)));
}

void RegisterCaseAndCompare(TScriptLibrary& lib) {
  // Strings are bytes here: the Ansi forms compare and convert as the plain ones.
  lib.AddFunction("function UpCase(C: Char): Char", [](THostCall& c) {
    const int64_t ch = c.Int(0);
    c.SetInt(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  });
  lib.AddFunction("function AnsiUpperCase(const S: string): string",
                  [](THostCall& c) { c.SetStr(Upper(c.Str(0))); });
  lib.AddFunction("function AnsiLowerCase(const S: string): string",
                  [](THostCall& c) { c.SetStr(Lower(c.Str(0))); });
  lib.AddFunction("function AnsiCompareText(const S1, S2: string): Integer",
                  [](THostCall& c) { c.SetInt(Sign(Lower(c.Str(0)).compare(Lower(c.Str(1))))); });
  lib.AddFunction("function AnsiCompareStr(const S1, S2: string): Integer",
                  [](THostCall& c) { c.SetInt(Sign(c.Str(0).compare(c.Str(1)))); });
  lib.AddFunction("function AnsiSameText(const S1, S2: string): Boolean",
                  [](THostCall& c) { c.SetBool(SameText(c.Str(0), c.Str(1))); });
  const auto starts = [](const std::string& sub, const std::string& s, bool text) {
    return sub.size() <= s.size() &&
           (text ? SameText(sub, s.substr(0, sub.size())) : s.compare(0, sub.size(), sub) == 0);
  };
  const auto ends = [](const std::string& sub, const std::string& s, bool text) {
    return sub.size() <= s.size() &&
           (text ? SameText(sub, s.substr(s.size() - sub.size()))
                 : s.compare(s.size() - sub.size(), sub.size(), sub) == 0);
  };
  for (const char* name : {"StartsText", "AnsiStartsText"})
    lib.AddFunction(std::string("function ") + name + "(const ASubText, AText: string): Boolean",
                    [starts](THostCall& c) { c.SetBool(starts(c.Str(0), c.Str(1), true)); });
  for (const char* name : {"EndsText", "AnsiEndsText"})
    lib.AddFunction(std::string("function ") + name + "(const ASubText, AText: string): Boolean",
                    [ends](THostCall& c) { c.SetBool(ends(c.Str(0), c.Str(1), true)); });
  for (const char* name : {"ContainsText", "AnsiContainsText"})
    lib.AddFunction(std::string("function ") + name + "(const AText, ASubText: string): Boolean",
                    [](THostCall& c) {
                      c.SetBool(Lower(c.Str(0)).find(Lower(c.Str(1))) != std::string::npos);
                    });
  lib.AddFunction("function StartsStr(const ASubText, AText: string): Boolean",
                  [starts](THostCall& c) { c.SetBool(starts(c.Str(0), c.Str(1), false)); });
  lib.AddFunction("function EndsStr(const ASubText, AText: string): Boolean",
                  [ends](THostCall& c) { c.SetBool(ends(c.Str(0), c.Str(1), false)); });
  lib.AddFunction("function ContainsStr(const AText, ASubText: string): Boolean",
                  [](THostCall& c) { c.SetBool(c.Str(0).find(c.Str(1)) != std::string::npos); });
}

void RegisterPieces(TScriptLibrary& lib) {
  lib.AddFunction("function QuotedStr(const S: string): string", [](THostCall& c) {
    std::string q = "'";
    for (char ch : c.Str(0))
      q += ch == '\'' ? std::string("''") : std::string(1, ch);
    c.SetStr(q + "'");
  });
  lib.AddFunction("function DupeString(const AText: string; ACount: Integer): string",
                  [](THostCall& c) {
                    const std::string& s = c.Str(0);
                    const int64_t n = std::max<int64_t>(c.Int(1), 0);
                    if (!s.empty() && static_cast<uint64_t>(n) > TVm::kMaxStringLength / s.size())
                      throw TScriptError("Out of memory");
                    std::string out;
                    out.reserve(s.size() * static_cast<size_t>(n));
                    for (int64_t i = 0; i < n; ++i)
                      out += s;
                    c.SetStr(out);
                  });
  lib.AddFunction("function ReverseString(const S: string): string",
                  [](THostCall& c) { c.SetStr(std::string(c.Str(0).rbegin(), c.Str(0).rend())); });
  lib.AddFunction("function PosEx(const SubStr, S: string; Offset: Integer = 1): Integer",
                  [](THostCall& c) {
                    const std::string &sub = c.Str(0), &s = c.Str(1);
                    const int64_t from = c.Int(2);
                    if (sub.empty() || from < 1 || from > static_cast<int64_t>(s.size())) {
                      c.SetInt(0);
                      return;
                    }
                    const size_t p = s.find(sub, static_cast<size_t>(from - 1));
                    c.SetInt(p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
                  });
  lib.AddFunction("function LastDelimiter(const Delimiters, S: string): Integer", [](THostCall& c) {
    const size_t p = c.Str(1).find_last_of(c.Str(0));
    c.SetInt(p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
  });
  lib.AddFunction("function LeftStr(const AText: string; ACount: Integer): string",
                  [](THostCall& c) { c.SetStr(Slice(c.Str(0), 1, c.Int(1))); });
  lib.AddFunction("function RightStr(const AText: string; ACount: Integer): string",
                  [](THostCall& c) {
                    const int64_t len = static_cast<int64_t>(c.Str(0).size());
                    const int64_t n = std::clamp<int64_t>(c.Int(1), 0, len);
                    c.SetStr(Slice(c.Str(0), len - n + 1, n));
                  });
  lib.AddFunction("function MidStr(const AText: string; AStart, ACount: Integer): string",
                  [](THostCall& c) { c.SetStr(Slice(c.Str(0), c.Int(1), c.Int(2))); });
}

void RegisterFileNames(TScriptLibrary& lib) {
  lib.AddFunction("function ExtractFileName(const FileName: string): string",
                  [](THostCall& c) { c.SetStr(c.Str(0).substr(NameStart(c.Str(0)))); });
  lib.AddFunction("function ExtractFilePath(const FileName: string): string",
                  [](THostCall& c) { c.SetStr(c.Str(0).substr(0, NameStart(c.Str(0)))); });
  lib.AddFunction("function ExtractFileDir(const FileName: string): string", [](THostCall& c) {
    const std::string& s = c.Str(0);
    size_t end = NameStart(s);
    // the root keeps its delimiter
    if (end > 1) --end;
    c.SetStr(s.substr(0, end));
  });
  lib.AddFunction("function ExtractFileExt(const FileName: string): string", [](THostCall& c) {
    const size_t dot = ExtensionDot(c.Str(0));
    c.SetStr(dot == std::string::npos ? std::string() : c.Str(0).substr(dot));
  });
  lib.AddFunction("function ChangeFileExt(const FileName, Extension: string): string",
                  [](THostCall& c) {
                    const size_t dot = ExtensionDot(c.Str(0));
                    c.SetStr(c.Str(0).substr(0, dot) + c.Str(1));
                  });
  lib.AddFunction("function IncludeTrailingPathDelimiter(const S: string): string",
                  [](THostCall& c) {
                    const std::string& s = c.Str(0);
                    c.SetStr(!s.empty() && IsPathDelimiter(s.back()) ? s : s + "/");
                  });
  lib.AddFunction("function ExcludeTrailingPathDelimiter(const S: string): string",
                  [](THostCall& c) {
                    std::string s = c.Str(0);
                    if (!s.empty() && IsPathDelimiter(s.back())) s.pop_back();
                    c.SetStr(s);
                  });
}

} // namespace

void RegisterStringUtilities(TScriptLibrary& lib) {
  RegisterCaseAndCompare(lib);
  RegisterPieces(lib);
  RegisterFileNames(lib);
}

} // namespace kv::script
