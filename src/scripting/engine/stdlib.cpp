#include "scripting/engine/stdlib.h"

#include "scripting/engine/exceptionobj.h"
#include "scripting/engine/textformat.h"
#include "scripting/engine/types.h"
#include "scripting/engine/vm.h"

#include <algorithm>

namespace kv::script {

namespace {

std::string Trimmed(const std::string& s, bool left, bool right) {
  size_t a = 0, b = s.size();
  if (left)
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
      ++a;
  if (right)
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
      --b;
  return s.substr(a, b - a);
}

void RegisterClasses(TScriptLibrary& lib) {
  TClassDef& obj = lib.AddClass("TObject", "");
  obj.AddConstructor("constructor Create", [](THostCall& c) {
    // A bare TObject owns nothing; the script still gets a distinct object.
    c.Result = NewObject(new int(0), c.Class, true);
  });
  obj.Destroy = [](void* p) { delete static_cast<int*>(p); };
  obj.AddMethod("procedure Free", [](THostCall& c) {
    if (c.SelfValue.Tag == TTag::Obj && c.SelfValue.H)
      static_cast<TObjCell*>(c.SelfValue.H)->Destroy();
  });
  obj.Methods.back()->AllowNilSelf = true;
  obj.AddMethod("function ClassName: string", [](THostCall& c) { c.SetStr(c.Class->Name); });

  TClassDef& exc = lib.AddClass("Exception", "TObject");
  exc.Destroy = [](void* p) { delete static_cast<TExceptionObject*>(p); };
  exc.AddConstructor("constructor Create(const Msg: string)", [](THostCall& c) {
    c.Result = NewObject(new TExceptionObject{c.Str(0)}, c.Class, true);
  });
  exc.AddConstructor(
      "constructor CreateFmt(const Msg: string; const Args: array of const)", [](THostCall& c) {
        std::vector<TValue> args;
        if (auto* a = static_cast<TAggCell*>(c.Arg(1).H)) args = a->Items;
        c.Result = NewObject(new TExceptionObject{FormatText(c.Str(0), args)}, c.Class, true);
      });
  exc.AddProperty(
      "Message", "string",
      [](THostCall& c) { c.SetStr(static_cast<TExceptionObject*>(c.Self)->Message); },
      [](THostCall& c) { static_cast<TExceptionObject*>(c.Self)->Message = c.Str(0); });
  for (const char* name : {"EConvertError", "EMathError", "ERangeError", "EListError",
                           "EVariantError", "EStreamError"})
    lib.AddClass(name, "Exception");
  // integer faults apart from the real ones, as natively
  lib.AddClass("EIntError", "Exception");
  lib.AddClass("EDivByZero", "EIntError");
  lib.AddClass("EZeroDivide", "EMathError");
  lib.AddClass("EInvalidOp", "EMathError");
  lib.AddClass("EStringListError", "EListError");
  lib.AddClass("EFOpenError", "EStreamError");
  lib.AddClass("EFCreateError", "EStreamError");
}

std::string AsciiUpper(std::string s) {
  for (auto& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return s;
}

void RegisterStrings(TScriptLibrary& lib) {
  lib.AddType("TReplaceFlag", "(rfReplaceAll, rfIgnoreCase)");
  lib.AddType("TReplaceFlags", "set of TReplaceFlag");
  lib.AddFunction(
      "function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): "
      "string",
      [](THostCall& c) {
        const std::string& s = c.Str(0);
        const std::string& from = c.Str(1);
        const std::string& to = c.Str(2);
        const bool all = SetHas(c.Arg(3), 0), ignoreCase = SetHas(c.Arg(3), 1);
        if (from.empty()) {
          c.SetStr(s);
          return;
        }
        // Searched in upper case when case is ignored; the text keeps its own.
        const std::string hay = ignoreCase ? AsciiUpper(s) : s;
        const std::string needle = ignoreCase ? AsciiUpper(from) : from;
        std::string out;
        size_t pos = 0;
        while (pos <= s.size()) {
          const size_t hit = hay.find(needle, pos);
          if (hit == std::string::npos) break;
          out.append(s, pos, hit - pos).append(to);
          pos = hit + from.size();
          if (!all) break;
        }
        out.append(s, pos, std::string::npos);
        c.SetStr(out);
      });
  lib.AddFunction("function Format(const Fmt: string; const Args: array of const): string",
                  [](THostCall& c) {
                    std::vector<TValue> args;
                    if (auto* a = static_cast<TAggCell*>(c.Arg(1).H)) args = a->Items;
                    c.SetStr(FormatText(c.Str(0), args));
                  });
  lib.AddFunction("function Copy(const S: string; Index: Int64; Count: Int64 = MaxInt): string", [](THostCall& c) {
    const std::string& s = c.Str(0);
    int64_t i = std::max<int64_t>(c.Int(1), 1);
    int64_t n = c.Int(2);
    int64_t len = static_cast<int64_t>(s.size());
    if (i > len || n <= 0) {
      c.SetStr("");
      return;
    }
    n = std::min(n, len - i + 1);
    c.SetStr(s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(n)));
  });
  lib.AddFunction("function Pos(const SubStr, S: string; Offset: Int64 = 1): Integer",
                  [](THostCall& c) {
                    const int64_t from = c.Int(2);
                    if (c.Str(0).empty() || from < 1 ||
                        from > static_cast<int64_t>(c.Str(1).size())) {
                      c.SetInt(0);
                      return;
                    }
                    size_t p = c.Str(1).find(c.Str(0), static_cast<size_t>(from - 1));
                    c.SetInt(p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
                  });
  lib.AddFunction("procedure Delete(var S: string; Index, Count: Int64)", [](THostCall& c) {
    TValue& v = c.Arg(0);
    int64_t len = static_cast<int64_t>(v.AsString().size());
    int64_t i = c.Int(1), n = c.Int(2);
    if (i < 1 || i > len || n <= 0) return;
    n = std::min(n, len - i + 1);
    v.MutableString().erase(static_cast<size_t>(i - 1), static_cast<size_t>(n));
  });
  lib.AddFunction("procedure Insert(const Source: string; var S: string; Index: Int64)",
                  [](THostCall& c) {
                    std::string src = c.Str(0);
                    TValue& v = c.Arg(1);
                    int64_t len = static_cast<int64_t>(v.AsString().size());
                    int64_t i = std::clamp<int64_t>(c.Int(2), 1, len + 1);
                    if (src.empty()) return;
                    if (static_cast<size_t>(len) + src.size() > TVm::kMaxStringLength)
                      throw TScriptError("Out of memory");
                    v.MutableString().insert(static_cast<size_t>(i - 1), src);
                  });
  lib.AddFunction("function UpperCase(const S: string): string", [](THostCall& c) {
    std::string s = c.Str(0);
    for (auto& ch : s)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    c.SetStr(s);
  });
  lib.AddFunction("function LowerCase(const S: string): string", [](THostCall& c) {
    std::string s = c.Str(0);
    for (auto& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    c.SetStr(s);
  });
  lib.AddFunction("function Trim(const S: string): string",
                  [](THostCall& c) { c.SetStr(Trimmed(c.Str(0), true, true)); });
  lib.AddFunction("function TrimLeft(const S: string): string",
                  [](THostCall& c) { c.SetStr(Trimmed(c.Str(0), true, false)); });
  lib.AddFunction("function TrimRight(const S: string): string",
                  [](THostCall& c) { c.SetStr(Trimmed(c.Str(0), false, true)); });
  lib.AddFunction("function StringOfChar(C: Char; Count: Int64): string", [](THostCall& c) {
    int64_t n = c.Int(1);
    if (n > static_cast<int64_t>(TVm::kMaxStringLength)) throw TScriptError("Out of memory");
    c.SetStr(
        std::string(static_cast<size_t>(std::max<int64_t>(n, 0)), static_cast<char>(c.Int(0))));
  });
  lib.AddFunction("function CompareStr(const S1, S2: string): Integer", [](THostCall& c) {
    int r = c.Str(0).compare(c.Str(1));
    c.SetInt(r < 0 ? -1 : r > 0 ? 1 : 0);
  });
  lib.AddFunction("function CompareText(const S1, S2: string): Integer", [](THostCall& c) {
    int r = Lower(c.Str(0)).compare(Lower(c.Str(1)));
    c.SetInt(r < 0 ? -1 : r > 0 ? 1 : 0);
  });
  lib.AddFunction("function SameText(const S1, S2: string): Boolean",
                  [](THostCall& c) { c.SetBool(SameText(c.Str(0), c.Str(1))); });
}

} // namespace

void RegisterStandardLibrary(TScriptLibrary& lib) {
  RegisterClasses(lib);
  RegisterStringList(lib);
  RegisterStrings(lib);
  RegisterMath(lib);
  RegisterConversions(lib);
  RegisterStringUtilities(lib);
}

} // namespace kv::script
