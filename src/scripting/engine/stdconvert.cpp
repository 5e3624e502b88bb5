#include "scripting/engine/stdlib.h"

#include "scripting/engine/textformat.h"
#include "scripting/engine/types.h"
#include "shell/strtoint.h"

namespace kv::script {

namespace {

bool ParseInt(const std::string& text, int64_t& out) {
  return ParseInteger(text, out) == TIntParse::Ok;
}

int64_t IntOrError(const std::string& text) {
  int64_t v;
  if (!ParseInt(text, v))
    throw TScriptError("\"" + text + "\" is an invalid integer", "EConvertError");
  return v;
}

double FloatOrError(const std::string& text) {
  double v;
  if (!ParseFloatText(text, v))
    throw TScriptError("\"" + text + "\" is an invalid float", "EConvertError");
  return v;
}

// "True"/"False" in any case, or a number: zero is False.
bool ParseBool(const std::string& text, bool& out) {
  int64_t i;
  double f;
  if (SameText(text, "true") || SameText(text, "false"))
    out = SameText(text, "true");
  else if (ParseInt(text, i))
    out = i != 0;
  else if (ParseFloatText(text, f))
    out = f != 0;
  else
    return false;
  return true;
}

} // namespace

void RegisterConversions(TScriptLibrary& lib) {
  lib.AddFunction("function IntToStr(Value: Int64): string",
                  [](THostCall& c) { c.SetStr(std::to_string(c.Int(0))); });
  lib.AddFunction("function IntToStr(Value: QWord): string", [](THostCall& c) {
    c.SetStr(std::to_string(static_cast<uint64_t>(c.Int(0))));
  });
  lib.AddFunction("function StrToInt(const S: string): Int64",
                  [](THostCall& c) { c.SetInt(IntOrError(c.Str(0))); });
  lib.AddFunction("function StrToInt64(const S: string): Int64",
                  [](THostCall& c) { c.SetInt(IntOrError(c.Str(0))); });
  for (const char* decl : {"function StrToIntDef(const S: string; Default: Int64): Int64",
                           "function StrToInt64Def(const S: string; Default: Int64): Int64"})
    lib.AddFunction(decl, [](THostCall& c) {
      int64_t v;
      c.SetInt(ParseInt(c.Str(0), v) ? v : c.Int(1));
    });
  lib.AddFunction("function TryStrToInt(const S: string; out Value: Integer): Boolean",
                  [](THostCall& c) {
                    int64_t v;
                    // beyond Integer is a failure, not a value wrapped into range
                    const bool ok = ParseInt(c.Str(0), v) && v >= INT32_MIN && v <= INT32_MAX;
                    c.Arg(1) = TValue::Int(ok ? v : 0);
                    c.SetBool(ok);
                  });
  lib.AddFunction("function TryStrToInt64(const S: string; out Value: Int64): Boolean",
                  [](THostCall& c) {
                    int64_t v;
                    const bool ok = ParseInt(c.Str(0), v);
                    c.Arg(1) = TValue::Int(ok ? v : 0);
                    c.SetBool(ok);
                  });
  lib.AddFunction("function IntToHex(Value: Int64; Digits: Integer): string", [](THostCall& c) {
    c.SetStr(IntToHexText(c.Int(0), static_cast<int>(c.Int(1))));
  });
  lib.AddFunction("function FloatToStr(Value: Double): string",
                  [](THostCall& c) { c.SetStr(FloatToText(c.Float(0))); });
  lib.AddFunction("function FormatFloat(const Format: string; Value: Double): string",
                  [](THostCall& c) { c.SetStr(FormatFloatText(c.Str(0), c.Float(1))); });
  lib.AddFunction("function StrToFloat(const S: string): Double",
                  [](THostCall& c) { c.SetFloat(FloatOrError(c.Str(0))); });
  lib.AddFunction("function StrToFloatDef(const S: string; Default: Double): Double",
                  [](THostCall& c) {
                    double v;
                    c.SetFloat(ParseFloatText(c.Str(0), v) ? v : c.Float(1));
                  });
  lib.AddFunction("function TryStrToFloat(const S: string; out Value: Double): Boolean",
                  [](THostCall& c) {
                    double v;
                    const bool ok = ParseFloatText(c.Str(0), v);
                    c.Arg(1) = TValue::Float(ok ? v : 0);
                    c.SetBool(ok);
                  });
  lib.AddFunction("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string",
                  [](THostCall& c) {
                    c.SetStr(c.Bool(1) ? (c.Bool(0) ? "True" : "False") : (c.Bool(0) ? "-1" : "0"));
                  });
  lib.AddFunction("function StrToBool(const S: string): Boolean", [](THostCall& c) {
    bool b;
    if (!ParseBool(c.Str(0), b))
      throw TScriptError("\"" + c.Str(0) + "\" is not a valid boolean value", "EConvertError");
    c.SetBool(b);
  });
  lib.AddFunction("function StrToBoolDef(const S: string; Default: Boolean): Boolean",
                  [](THostCall& c) {
                    bool b;
                    c.SetBool(ParseBool(c.Str(0), b) ? b : c.Bool(1));
                  });
}

} // namespace kv::script
