#include "scripting/engine/variant.h"

#include "scripting/engine/library.h"
#include "scripting/engine/textformat.h"
#include "scripting/engine/types.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv::script {

namespace {

const char* KindName(const TValue& v) {
  switch (v.Tag) {
  case TTag::Nil:
    return "Empty";
  case TTag::Int:
    return "Integer";
  case TTag::Float:
    return "Double";
  case TTag::Bool:
    return "Boolean";
  case TTag::Str:
    return "String";
  case TTag::Agg:
    return "Array";
  case TTag::Obj:
    return "Object";
  default:
    return "Unknown";
  }
}

[[noreturn]] void CannotConvert(const TValue& v, const char* to) {
  throw TScriptError(std::string("Could not convert variant of type (") + KindName(v) +
                         ") into type (" + to + ")",
                     "EVariantError");
}

TValue MakeBool(bool v) {
  TValue r;
  r.Tag = TTag::Bool;
  r.I = v ? 1 : 0;
  return r;
}

bool IsNumber(const TValue& v) {
  return v.Tag == TTag::Int || v.Tag == TTag::Float || v.Tag == TTag::Bool || v.Tag == TTag::Nil;
}

// Number in a string: the whole text, blanks around it allowed.
bool ParseNumber(const std::string& s, TValue& out) {
  const char* b = s.c_str();
  while (*b == ' ' || *b == '\t')
    ++b;
  if (!*b) return false;
  char* end = nullptr;
  errno = 0;
  long long i = std::strtoll(b, &end, 10);
  const char* e = end;
  while (*e == ' ' || *e == '\t')
    ++e;
  if (!*e && errno == 0 && end != b) {
    out = TValue::Int(i);
    return true;
  }
  // Read without the C locale, whose decimal separator may be a comma.
  const char* p = b;
  const char* limit = b + std::strlen(b);
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  double d = 0;
  std::from_chars_result r;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    r = std::from_chars(p + 2, limit, d, std::chars_format::hex);
  else
    r = std::from_chars(p, limit, d);
  if (r.ec == std::errc::invalid_argument) return false;
  if (r.ec == std::errc::result_out_of_range) d = ReadDecimal(std::string_view(p, r.ptr - p));
  e = r.ptr;
  while (*e == ' ' || *e == '\t')
    ++e;
  if (*e) return false;
  out = TValue::Float(negative ? -d : d);
  return true;
}

TValue Numeric(const TValue& v) {
  switch (v.Tag) {
  case TTag::Int:
  case TTag::Float:
    return v;
  case TTag::Bool:
    return TValue::Int(v.I ? 1 : 0);
  case TTag::Nil:
    return TValue::Int(0);
  case TTag::Str: {
    TValue n;
    if (ParseNumber(v.AsString(), n)) return n;
    break;
  }
  default:
    break;
  }
  CannotConvert(v, "Double");
}

int64_t ToInt(const TValue& v) {
  TValue n = Numeric(v);
  if (n.Tag == TTag::Int) return n.I;
  if (!std::isfinite(n.F) || std::fabs(n.F) >= 9.2e18) CannotConvert(v, "Integer");
  return static_cast<int64_t>(n.F);
}

double ToFloat(const TValue& v) {
  return Numeric(v).AsFloat();
}

// Whether an ordering operator holds for a comparison's result (-1, 0, 1;
// 2 when the values are unordered, as NaN is).
bool Holds(TVarOp op, int c) {
  return c != 2 && (op == TVarOp::Lt   ? c < 0
                    : op == TVarOp::Le ? c <= 0
                    : op == TVarOp::Gt ? c > 0
                                       : c >= 0);
}

int Compare(const TValue& a, const TValue& b) {
  if (a.Tag == TTag::Str && b.Tag == TTag::Str) {
    int c = a.AsString().compare(b.AsString());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  TValue x, y;
  bool numbers = true;
  if (a.Tag == TTag::Str ? !ParseNumber(a.AsString(), x) : (x = a, !IsNumber(a))) numbers = false;
  if (b.Tag == TTag::Str ? !ParseNumber(b.AsString(), y) : (y = b, !IsNumber(b))) numbers = false;
  if (!numbers) {
    std::string s = VarToStr(a), t = VarToStr(b);
    return s < t ? -1 : s > t ? 1 : 0;
  }
  x = Numeric(x);
  y = Numeric(y);
  if (x.Tag == TTag::Int && y.Tag == TTag::Int) return x.I < y.I ? -1 : x.I > y.I ? 1 : 0;
  double p = x.AsFloat(), q = y.AsFloat();
  if (std::isnan(p) || std::isnan(q)) return 2; // unordered
  return p < q ? -1 : p > q ? 1 : 0;
}

bool RefLike(const TValue& v) {
  return v.Tag == TTag::Obj || v.Tag == TTag::Agg || v.Tag == TTag::Nil;
}

bool Equal(const TValue& a, const TValue& b) {
  if (RefLike(a) && RefLike(b)) {
    void* p = a.Tag == TTag::Obj ? ObjectPtr(a) : a.H;
    void* q = b.Tag == TTag::Obj ? ObjectPtr(b) : b.H;
    return p == q;
  }
  if (a.Tag == TTag::Obj || b.Tag == TTag::Obj || a.Tag == TTag::Agg || b.Tag == TTag::Agg)
    return false;
  return Compare(a, b) == 0;
}

int KindClass(const TValue& v) {
  switch (v.Tag) {
  case TTag::Int:
  case TTag::Float:
    return 1;
  case TTag::Str:
    return 2;
  case TTag::Bool:
    return 3;
  default:
    return 4;
  }
}

TAggCell* ArrayOf(const TValue& v) {
  if (v.Tag != TTag::Agg || !v.H) throw TScriptError("Array expected");
  return static_cast<TAggCell*>(v.H);
}

TValue Arith(TVarOp op, const TValue& a, const TValue& b) {
  if (op == TVarOp::Add && (a.Tag == TTag::Str || b.Tag == TTag::Str))
    return TValue::Str(VarToStr(a) + VarToStr(b));
  TValue x = Numeric(a), y = Numeric(b);
  bool ints = x.Tag == TTag::Int && y.Tag == TTag::Int;
  switch (op) {
  case TVarOp::Add:
    return ints ? TValue::Int(
                      static_cast<int64_t>(static_cast<uint64_t>(x.I) + static_cast<uint64_t>(y.I)))
                : TValue::Float(x.AsFloat() + y.AsFloat());
  case TVarOp::Sub:
    return ints ? TValue::Int(
                      static_cast<int64_t>(static_cast<uint64_t>(x.I) - static_cast<uint64_t>(y.I)))
                : TValue::Float(x.AsFloat() - y.AsFloat());
  case TVarOp::Mul:
    return ints ? TValue::Int(
                      static_cast<int64_t>(static_cast<uint64_t>(x.I) * static_cast<uint64_t>(y.I)))
                : TValue::Float(x.AsFloat() * y.AsFloat());
  case TVarOp::Div:
    return TValue::Float(x.AsFloat() / y.AsFloat());
  case TVarOp::Quot:
  case TVarOp::IntDiv:
    if (ints || op == TVarOp::IntDiv) {
      int64_t p = ToInt(x), q = ToInt(y);
      if (q == 0) throw TScriptError("Division by zero", "EDivByZero");
      if (q == -1) return TValue::Int(static_cast<int64_t>(0 - static_cast<uint64_t>(p)));
      return TValue::Int(p / q);
    }
    return TValue::Float(x.AsFloat() / y.AsFloat());
  case TVarOp::Mod:
    if (ints) {
      if (y.I == 0) throw TScriptError("Division by zero", "EDivByZero");
      return TValue::Int(y.I == -1 ? 0 : x.I % y.I);
    }
    return TValue::Float(std::fmod(x.AsFloat(), y.AsFloat()));
  default:
    break;
  }
  int64_t p = ToInt(x), q = ToInt(y);
  switch (op) {
  case TVarOp::Shl:
    return TValue::Int(q >= 0 && q < 64 ? static_cast<int64_t>(static_cast<uint64_t>(p) << q) : 0);
  case TVarOp::Shr:
    return TValue::Int(q >= 0 && q < 64 ? p >> q : (p < 0 ? -1 : 0));
  case TVarOp::UShr:
    return TValue::Int(q >= 0 && q < 64 ? static_cast<int64_t>(static_cast<uint64_t>(p) >> q) : 0);
  default:
    return TValue::Int(0);
  }
}

TValue Logic(TVarOp op, const TValue& a, const TValue& b) {
  if (a.Tag == TTag::Bool && b.Tag == TTag::Bool) {
    TValue r;
    r.Tag = TTag::Bool;
    r.I = op == TVarOp::And ? (a.I && b.I) : op == TVarOp::Or ? (a.I || b.I) : (!a.I != !b.I);
    return r;
  }
  int64_t p = ToInt(a), q = ToInt(b);
  return TValue::Int(op == TVarOp::And ? (p & q) : op == TVarOp::Or ? (p | q) : (p ^ q));
}

// --- ECMAScript's rules, for JScript ---

bool Nullish(const TValue& v) {
  return v.Tag == TTag::Nil || (v.Tag == TTag::Obj && !v.H);
}

double JsStringNumber(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return 0;
  std::string t = s.substr(b, e - b + 1);
  if (t == "Infinity" || t == "+Infinity") return INFINITY;
  if (t == "-Infinity") return -INFINITY;
  TValue n;
  if (ParseNumber(t, n)) return n.AsFloat();
  return NAN;
}

double JsNumber(const TValue& v) {
  switch (v.Tag) {
  case TTag::Int:
  case TTag::Bool:
    return static_cast<double>(v.I);
  case TTag::Float:
    return v.F;
  case TTag::Str:
    return JsStringNumber(v.AsString());
  case TTag::Obj:
    return v.H ? NAN : 0; // null is 0
  default:
    return NAN; // undefined, objects
  }
}

int32_t JsInt32(const TValue& v) {
  if (v.Tag == TTag::Int || v.Tag == TTag::Bool) return static_cast<int32_t>(static_cast<uint32_t>(v.I));
  double d = JsNumber(v);
  if (!std::isfinite(d)) return 0;
  d = std::fmod(std::trunc(d), 4294967296.0);
  if (d < 0) d += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(d));
}

std::string JsText(const TValue& v) {
  if (v.Tag == TTag::Nil) return "undefined";
  if (v.Tag == TTag::Obj && !v.H) return "null";
  return VarToStr(v);
}

// Numbers are doubles; integers stay integers while every one is exact.
TValue JsArith(TVarOp op, const TValue& a, const TValue& b) {
  if (op == TVarOp::Add && (a.Tag == TTag::Str || b.Tag == TTag::Str))
    return TValue::Str(JsText(a) + JsText(b));
  constexpr int64_t kExact = int64_t(1) << 53;
  auto intLike = [](const TValue& v) { return v.Tag == TTag::Int || v.Tag == TTag::Bool; };
  switch (op) {
  case TVarOp::Shl:
    return TValue::Int(static_cast<int32_t>(static_cast<uint32_t>(JsInt32(a))
                                            << (static_cast<uint32_t>(JsInt32(b)) & 31)));
  case TVarOp::Shr:
    return TValue::Int(JsInt32(a) >> (static_cast<uint32_t>(JsInt32(b)) & 31));
  case TVarOp::UShr:
    return TValue::Int(static_cast<uint32_t>(JsInt32(a)) >> (static_cast<uint32_t>(JsInt32(b)) & 31));
  case TVarOp::And:
    return TValue::Int(JsInt32(a) & JsInt32(b));
  case TVarOp::Or:
    return TValue::Int(JsInt32(a) | JsInt32(b));
  case TVarOp::Xor:
    return TValue::Int(JsInt32(a) ^ JsInt32(b));
  default:
    break;
  }
  if (intLike(a) && intLike(b)) {
    int64_t x = a.I, y = b.I, r = 0;
    bool overflow = false;
    switch (op) {
    case TVarOp::Add:
      overflow = __builtin_add_overflow(x, y, &r);
      break;
    case TVarOp::Sub:
      overflow = __builtin_sub_overflow(x, y, &r);
      break;
    case TVarOp::Mul:
      overflow = __builtin_mul_overflow(x, y, &r) || (r == 0 && (x < 0 || y < 0));
      break; // -0 is a double
    case TVarOp::Mod:
      if (y == 0) return TValue::Float(NAN);
      if (y == -1 || x % y != 0 || x >= 0) {
        r = y == -1 ? 0 : x % y;
        overflow = r == 0 && x < 0; // -0
      } else {
        overflow = true;
      }
      break;
    default:
      overflow = true;
      break;
    }
    if (!overflow && r <= kExact && r >= -kExact) return TValue::Int(r);
  }
  double p = JsNumber(a), q = JsNumber(b);
  switch (op) {
  case TVarOp::Add:
    return TValue::Float(p + q);
  case TVarOp::Sub:
    return TValue::Float(p - q);
  case TVarOp::Mul:
    return TValue::Float(p * q);
  case TVarOp::Mod:
    return TValue::Float(std::fmod(p, q));
  default:
    return TValue::Float(p / q);
  }
}

// Loose equality: null and undefined only with each other, strings and
// truth values compared as numbers against numbers.
bool JsLooseEqual(const TValue& a, const TValue& b) {
  if (Nullish(a) || Nullish(b)) return Nullish(a) && Nullish(b);
  auto object = [](const TValue& v) { return v.Tag == TTag::Obj || v.Tag == TTag::Agg; };
  if (object(a) && object(b)) return Equal(a, b);
  if (object(a) || object(b)) {
    TValue pa = object(a) ? TValue::Str(VarToStr(a)) : a;
    TValue pb = object(b) ? TValue::Str(VarToStr(b)) : b;
    return JsLooseEqual(pa, pb);
  }
  if (a.Tag == TTag::Str && b.Tag == TTag::Str) return a.AsString() == b.AsString();
  return JsNumber(a) == JsNumber(b);
}

// <, <=, >, >=: strings by their characters, anything else as numbers (NaN never).
int JsCompare(const TValue& a, const TValue& b) {
  if (a.Tag == TTag::Str && b.Tag == TTag::Str) {
    int c = a.AsString().compare(b.AsString());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if ((a.Tag == TTag::Int || a.Tag == TTag::Bool) && (b.Tag == TTag::Int || b.Tag == TTag::Bool))
    return a.I < b.I ? -1 : a.I > b.I ? 1 : 0;
  double p = JsNumber(a), q = JsNumber(b);
  if (std::isnan(p) || std::isnan(q)) return 2;
  return p < q ? -1 : p > q ? 1 : 0;
}

enum class TTypedKind { Other, Int, Float, Str, Bool, Char };

TTypedKind KindOfTypeName(const std::string& name) {
  static const char* const kInts[] = {"Integer",  "LongInt",  "Int64",    "Cardinal",
                                      "LongWord", "DWord",    "Byte",     "Word",
                                      "ShortInt", "SmallInt", "NativeInt"};
  for (const char* n : kInts)
    if (SameText(name, n)) return TTypedKind::Int;
  for (const char* n : {"Double", "Single", "Real", "Extended", "Currency"})
    if (SameText(name, n)) return TTypedKind::Float;
  for (const char* n : {"string", "AnsiString", "ShortString", "UnicodeString", "WideString"})
    if (SameText(name, n)) return TTypedKind::Str;
  if (SameText(name, "Boolean")) return TTypedKind::Bool;
  if (SameText(name, "Char") || SameText(name, "AnsiChar")) return TTypedKind::Char;
  return TTypedKind::Other;
}

} // namespace

void VarToTyped(TValue& v, const std::string& typeName) {
  switch (KindOfTypeName(typeName)) {
  case TTypedKind::Int:
    v = TValue::Int(ToInt(v));
    break;
  case TTypedKind::Float:
    v = TValue::Float(ToFloat(v));
    break;
  case TTypedKind::Str:
    if (v.Tag != TTag::Str) v = TValue::Str(VarToStr(v));
    break;
  case TTypedKind::Bool:
    v = TValue::Int(VarTruth(v) ? 1 : 0);
    break;
  case TTypedKind::Char:
    if (v.Tag == TTag::Str && v.AsString().size() == 1)
      v = TValue::Int(static_cast<unsigned char>(v.AsString()[0]));
    else
      CannotConvert(v, "Char");
    break;
  case TTypedKind::Other:
    if (v.Tag == TTag::Nil) v = TValue::EmptyOf(TTag::Obj);
    break;
  }
}

void VarFromTyped(TValue& v, const std::string& typeName) {
  switch (KindOfTypeName(typeName)) {
  case TTypedKind::Bool:
    v = MakeBool(v.I != 0);
    break;
  case TTypedKind::Char:
    v = TValue::Str(std::string(1, static_cast<char>(v.I)));
    break;
  default:
    break;
  }
}

// ECMAScript's Number::toString: the shortest digits that read back, in
// plain notation from 1e-6 up to 1e21, in exponent notation outside.
std::string VarFloatText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  if (d == 0) return "0";
  std::string sign = d < 0 ? "-" : "";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  std::string sci(buf, r.ptr); // d.ddde+XX, shortest
  size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int k = static_cast<int>(digits.size());
  const int n = std::atoi(sci.c_str() + e + 1) + 1; // the point after n digits
  if (k <= n && n <= 21) return sign + digits + std::string(static_cast<size_t>(n - k), '0');
  if (0 < n && n <= 21) return sign + digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  std::string m = digits.substr(0, 1);
  if (k > 1) m += "." + digits.substr(1);
  return sign + m + "e" + (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
}

std::string VarToText(const TValue& v, int32_t flags) {
  if (!(flags & kVarVb)) return VarToStr(v);
  if (v.Tag == TTag::Bool) return v.I ? "True" : "False";
  if (v.Tag != TTag::Float) return VarToStr(v);
  if (std::isnan(v.F)) return "NaN";
  if (std::isinf(v.F)) return v.F < 0 ? "-Infinity" : "Infinity";
  if (v.F == 0) return "0";
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v.F, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string VarToStr(const TValue& v) {
  switch (v.Tag) {
  case TTag::Nil:
    return "";
  case TTag::Int:
    return std::to_string(v.I);
  case TTag::Float:
    return VarFloatText(v.F);
  case TTag::Bool:
    return v.I ? "true" : "false";
  case TTag::Str:
    return v.AsString();
  case TTag::Agg: {
    std::string s;
    if (v.H)
      for (auto& item : static_cast<TAggCell*>(v.H)->Items) {
        if (&item != &static_cast<TAggCell*>(v.H)->Items.front()) s += ",";
        s += VarToStr(item);
      }
    return s;
  }
  case TTag::Obj:
    return ObjectClass(v) ? "[object " + ObjectClass(v)->Name + "]" : "";
  default:
    CannotConvert(v, "String");
  }
}

bool VarTruth(const TValue& v) {
  switch (v.Tag) {
  case TTag::Int:
  case TTag::Bool:
    return v.I != 0;
  case TTag::Float:
    return v.F != 0 && !std::isnan(v.F);
  case TTag::Str:
    return !v.AsString().empty();
  case TTag::Obj:
    return ObjectPtr(v) != nullptr;
  case TTag::Agg:
    return true;
  default:
    return false;
  }
}

TValue* VarExec(TVarOp op, int32_t b, TValue* sp) {
  if (b & kVarJs) {
    switch (op) {
    case TVarOp::Add:
    case TVarOp::Sub:
    case TVarOp::Mul:
    case TVarOp::Div:
    case TVarOp::Quot:
    case TVarOp::Mod:
    case TVarOp::Shl:
    case TVarOp::Shr:
    case TVarOp::UShr:
    case TVarOp::And:
    case TVarOp::Or:
    case TVarOp::Xor:
      sp[-2] = JsArith(op == TVarOp::Quot ? TVarOp::Div : op, sp[-2], sp[-1]);
      (--sp)->Release();
      return sp;
    case TVarOp::Eq:
    case TVarOp::Ne: {
      bool eq = JsLooseEqual(sp[-2], sp[-1]);
      sp[-2] = TValue::Int(eq == (op == TVarOp::Eq) ? 1 : 0);
      (--sp)->Release();
      return sp;
    }
    case TVarOp::Lt:
    case TVarOp::Le:
    case TVarOp::Gt:
    case TVarOp::Ge: {
      sp[-2] = TValue::Int(Holds(op, JsCompare(sp[-2], sp[-1])) ? 1 : 0);
      (--sp)->Release();
      return sp;
    }
    case TVarOp::Neg:
      if (sp[-1].Tag == TTag::Int && sp[-1].I != 0)
        sp[-1] = TValue::Int(-sp[-1].I);
      else
        sp[-1] = TValue::Float(-JsNumber(sp[-1]));
      return sp;
    case TVarOp::Not:
      sp[-1] = TValue::Int(~JsInt32(sp[-1]));
      return sp;
    default:
      break;
    }
  }
  switch (op) {
  case TVarOp::FromBool: {
    TValue& v = b ? sp[-2] : sp[-1];
    v = MakeBool(v.I != 0);
    return sp;
  }
  case TVarOp::ToBool:
    sp[-1] = TValue::Int(VarTruth(sp[-1]) ? 1 : 0);
    return sp;
  case TVarOp::ToInt:
    if ((b & kVarVb) && Numeric(sp[-1]).Tag == TTag::Float) { // VB's CInt: half to even
      double d = std::nearbyint(ToFloat(sp[-1]));
      sp[-1] = TValue::Int(ToInt(TValue::Float(d)));
    } else if ((b & kVarUnsigned) && Numeric(sp[-1]).Tag == TTag::Float &&
               Numeric(sp[-1]).F >= 9.2e18 && Numeric(sp[-1]).F < 18446744073709551616.0) {
      // the top half of an unsigned 64-bit integer, beyond the signed range
      sp[-1] = TValue::Int(static_cast<int64_t>(static_cast<uint64_t>(Numeric(sp[-1]).F)));
    } else {
      sp[-1] = TValue::Int(ToInt(sp[-1]));
    }
    return sp;
  case TVarOp::ToFloat:
    sp[-1] = TValue::Float(ToFloat(sp[-1]));
    return sp;
  case TVarOp::ToStr:
    if (sp[-1].Tag != TTag::Str) sp[-1] = TValue::Str(VarToText(sp[-1], b));
    return sp;
  case TVarOp::ToChar: {
    const TValue& v = sp[-1];
    if (v.Tag == TTag::Str && v.AsString().size() == 1)
      sp[-1] = TValue::Int(static_cast<unsigned char>(v.AsString()[0]));
    else if (v.Tag == TTag::Int && v.I >= 0 && v.I < 256)
      ;
    else
      CannotConvert(v, "Char");
    return sp;
  }
  case TVarOp::ToObj:
    if (sp[-1].Tag == TTag::Nil)
      sp[-1] = TValue::EmptyOf(TTag::Obj);
    else if (sp[-1].Tag != TTag::Obj)
      CannotConvert(sp[-1], "Object");
    return sp;
  case TVarOp::ToArr:
    if (sp[-1].Tag == TTag::Nil)
      sp[-1] = TValue::EmptyOf(TTag::Agg);
    else if (sp[-1].Tag != TTag::Agg)
      CannotConvert(sp[-1], "Array");
    return sp;
  case TVarOp::Add:
  case TVarOp::Sub:
  case TVarOp::Mul:
  case TVarOp::Div:
  case TVarOp::Quot:
  case TVarOp::IntDiv:
  case TVarOp::Mod:
  case TVarOp::Shl:
  case TVarOp::Shr:
  case TVarOp::UShr:
    sp[-2] = (b & kVarVb) && op == TVarOp::Add &&
                     (sp[-2].Tag == TTag::Str || sp[-1].Tag == TTag::Str)
                 ? TValue::Str(VarToText(sp[-2], b) + VarToText(sp[-1], b))
                 : Arith(op, sp[-2], sp[-1]);
    (--sp)->Release();
    return sp;
  case TVarOp::And:
  case TVarOp::Or:
  case TVarOp::Xor:
    sp[-2] = Logic(op, sp[-2], sp[-1]);
    (--sp)->Release();
    return sp;
  case TVarOp::Eq:
  case TVarOp::Ne:
  case TVarOp::StrictEq:
  case TVarOp::StrictNe: {
    bool strict = op == TVarOp::StrictEq || op == TVarOp::StrictNe;
    bool eq = (!strict || KindClass(sp[-2]) == KindClass(sp[-1])) && Equal(sp[-2], sp[-1]);
    if (op == TVarOp::Ne || op == TVarOp::StrictNe) eq = !eq;
    sp[-2] = TValue::Int(eq ? 1 : 0);
    (--sp)->Release();
    return sp;
  }
  case TVarOp::Lt:
  case TVarOp::Le:
  case TVarOp::Gt:
  case TVarOp::Ge: {
    sp[-2] = TValue::Int(Holds(op, Compare(sp[-2], sp[-1])) ? 1 : 0);
    (--sp)->Release();
    return sp;
  }
  case TVarOp::Concat:
    sp[-2] = TValue::Str(VarToText(sp[-2], b) + VarToText(sp[-1], b));
    (--sp)->Release();
    return sp;
  case TVarOp::Neg: {
    TValue n = Numeric(sp[-1]);
    sp[-1] = n.Tag == TTag::Int ? TValue::Int(static_cast<int64_t>(0 - static_cast<uint64_t>(n.I)))
                                : TValue::Float(-n.F);
    return sp;
  }
  case TVarOp::Not:
    if (sp[-1].Tag == TTag::Bool || sp[-1].Tag == TTag::Nil)
      sp[-1] = MakeBool(!sp[-1].I);
    else
      sp[-1] = TValue::Int(~ToInt(sp[-1]));
    return sp;
  case TVarOp::Index: {
    const TValue& c = sp[-2];
    int64_t i = sp[-1].I;
    TValue r;
    if (c.Tag == TTag::Str) {
      const std::string& s = c.AsString();
      if (i < 0 || i >= static_cast<int64_t>(s.size()))
        throw TScriptError("Index out of range (" + std::to_string(i) + ")", "ERangeError");
      r = TValue::Str(std::string(1, s[static_cast<size_t>(i)]));
    } else {
      TAggCell* a = ArrayOf(c);
      if (i < 0 || i >= static_cast<int64_t>(a->Items.size()))
        throw TScriptError("Index out of range (" + std::to_string(i) + ")", "ERangeError");
      r = a->Items[static_cast<size_t>(i)];
    }
    --sp;
    sp[-1] = std::move(r);
    return sp;
  }
  case TVarOp::StoreIndex: {
    TAggCell* a = ArrayOf(sp[-2]);
    int64_t i = sp[-1].I;
    // one past the end grows the array, as "a[a.length] = x" does
    if (i < 0 || i > static_cast<int64_t>(a->Items.size()) || i >= (32 << 20))
      throw TScriptError("Index out of range (" + std::to_string(i) + ")", "ERangeError");
    if (i == static_cast<int64_t>(a->Items.size())) a->Items.emplace_back();
    a->Items[static_cast<size_t>(i)] = std::move(sp[-3]);
    sp[-1].Release();
    sp[-2].Release();
    sp[-3].Release();
    return sp - 3;
  }
  case TVarOp::Length: {
    const TValue& v = sp[-1];
    int64_t n = 0;
    if (v.Tag == TTag::Str)
      n = static_cast<int64_t>(v.AsString().size());
    else
      n = static_cast<int64_t>(ArrayOf(v)->Items.size());
    sp[-1] = TValue::Int(n);
    return sp;
  }
  case TVarOp::Push: {
    TAggCell* a = ArrayOf(sp[-2]);
    if (a->Items.size() >= (32u << 20)) throw TScriptError("Array too long");
    a->Items.push_back(std::move(sp[-1]));
    sp[-1].Release();
    sp[-2] = TValue::Int(static_cast<int64_t>(a->Items.size()));
    return sp - 1;
  }
  case TVarOp::GetMember:
  case TVarOp::SetMember:
  case TVarOp::CallMember:
    break; // the machine runs these: they call the host
  case TVarOp::MakeArr: {
    TValue arr = NewAgg(static_cast<size_t>(b), false);
    auto* a = static_cast<TAggCell*>(arr.H);
    for (int k = b - 1; k >= 0; --k)
      a->Items[static_cast<size_t>(k)] = std::move(*--sp);
    *sp++ = std::move(arr);
    return sp;
  }
  case TVarOp::UIntToStr:
    sp[-1] = TValue::Str(std::to_string(static_cast<uint64_t>(sp[-1].I)));
    return sp;
  case TVarOp::ValInt:
  case TVarOp::ValUInt:
  case TVarOp::ValReal: {
    TValue number;
    int code = 0;
    if (op == TVarOp::ValReal) {
      double v = 0;
      code = ValRealText(sp[-1].AsString(), v);
      number = TValue::Float(v);
    } else {
      int64_t v = 0;
      code = ValIntText(sp[-1].AsString(), op == TVarOp::ValInt, v);
      number = TValue::Int(v);
    }
    sp[-1] = std::move(number);
    *sp++ = TValue::Int(code);
    return sp;
  }
  case TVarOp::Swap16: {
    const auto u = static_cast<uint64_t>(sp[-1].I);
    sp[-1].I = static_cast<int64_t>(((u & 0xFF) << 8) | ((u >> 8) & 0xFF));
    return sp;
  }
  case TVarOp::Swap32: {
    const auto u = static_cast<uint64_t>(sp[-1].I);
    sp[-1].I = static_cast<int64_t>(((u & 0xFFFF) << 16) | ((u >> 16) & 0xFFFF));
    return sp;
  }
  case TVarOp::FillBytes: {
    // container first count byte code
    const int code = static_cast<int>(sp[-1].I);
    const auto byte = static_cast<uint64_t>(sp[-2].I & 0xFF);
    const int64_t count = sp[-3].I, first = sp[-4].I;
    TValue& box = sp[-5];
    if (count > 0) {
      if (code == 0) {
        std::string& text = box.MutableString();
        if (first < 0 || count > static_cast<int64_t>(text.size()) - first)
          throw TScriptError("FillChar beyond the end of the string");
        std::fill_n(text.begin() + first, count, static_cast<char>(byte));
      } else {
        TAggCell* a = UniqueAgg(box);
        const int size = code & 0xF;
        const int64_t items = a ? static_cast<int64_t>(a->Items.size()) : 0;
        if (first < 0 || first > items || (count + size - 1) / size > items - first)
          throw TScriptError("FillChar beyond the end of the array");
        for (int64_t k = 0; k * size < count; ++k) {
          // the bytes of the item that lie within Count, lowest first
          const int64_t cover = std::min<int64_t>(size, count - k * size);
          const uint64_t mask = cover >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * cover)) - 1;
          TValue& item = a->Items[static_cast<size_t>(first + k)];
          const uint64_t pattern = byte * 0x0101010101010101ULL;
          uint64_t u = (static_cast<uint64_t>(item.I) & ~mask) | (pattern & mask);
          if (size < 8) {
            u &= (uint64_t{1} << (8 * size)) - 1;
            if ((code & 0x10) && (u >> (8 * size - 1)) & 1) u |= ~uint64_t{0} << (8 * size);
          }
          item = TValue::Int(static_cast<int64_t>(u));
        }
      }
    }
    for (int k = 0; k < 4; ++k)
      (--sp)->Release();
    return sp;
  }
  case TVarOp::MoveBytes: {
    // src first dst first count code
    const int code = static_cast<int>(sp[-1].I);
    const int64_t count = sp[-2].I, to = sp[-3].I, from = sp[-5].I;
    const TValue& src = sp[-6];
    TValue& dst = sp[-4];
    if (count > 0) {
      std::string bytes;
      if (src.Tag == TTag::Str || (src.Tag == TTag::Nil)) {
        const std::string& text = src.Tag == TTag::Str ? src.AsString() : bytes;
        if (from < 0 || count > static_cast<int64_t>(text.size()) - from)
          throw TScriptError("Move beyond the end of the source");
        bytes = text.substr(static_cast<size_t>(from), static_cast<size_t>(count));
      } else {
        const auto* a = static_cast<const TAggCell*>(src.H);
        const int64_t items = a ? static_cast<int64_t>(a->Items.size()) : 0;
        if (from < 0 || from > items || count > items - from)
          throw TScriptError("Move beyond the end of the source");
        for (int64_t k = 0; k < count; ++k)
          bytes.push_back(static_cast<char>(a->Items[static_cast<size_t>(from + k)].I));
      }
      if (code == 0) {
        std::string& text = dst.MutableString();
        if (to < 0 || count > static_cast<int64_t>(text.size()) - to)
          throw TScriptError("Move beyond the end of the destination");
        text.replace(static_cast<size_t>(to), bytes.size(), bytes);
      } else {
        TAggCell* a = UniqueAgg(dst);
        const int64_t items = a ? static_cast<int64_t>(a->Items.size()) : 0;
        if (to < 0 || to > items || count > items - to)
          throw TScriptError("Move beyond the end of the destination");
        for (int64_t k = 0; k < count; ++k) {
          const auto c = static_cast<unsigned char>(bytes[static_cast<size_t>(k)]);
          a->Items[static_cast<size_t>(to + k)] =
              TValue::Int((code & 0x10) ? static_cast<int8_t>(c) : c);
        }
      }
    }
    TValue result = std::move(dst);
    for (int k = 0; k < 6; ++k)
      (--sp)->Release();
    *sp++ = std::move(result);
    return sp;
  }
  case TVarOp::Swap64: {
    const auto u = static_cast<uint64_t>(sp[-1].I);
    sp[-1].I = static_cast<int64_t>((u << 32) | (u >> 32));
    return sp;
  }
  }
  return sp;
}

} // namespace kv::script
