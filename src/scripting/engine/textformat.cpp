#include "scripting/engine/textformat.h"

#include "scripting/engine/library.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv::script {

namespace {
// "1.2345E+03" becomes the mantissa and a signed three-digit exponent.
std::string Scientific(double v, int decimals, int expDigits) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
  std::string s(buf, r.ptr);
  size_t e = s.find('e');
  if (e == std::string::npos) return s; // inf, nan
  std::string mant = s.substr(0, e);
  int exp = std::atoi(s.c_str() + e + 1);
  std::string digits = std::to_string(std::abs(exp));
  if (static_cast<int>(digits.size()) < expDigits)
    digits = std::string(static_cast<size_t>(expDigits) - digits.size(), '0') + digits;
  return mant + "E" + (exp < 0 ? "-" : "+") + digits;
}

// A double's decimal digits as far as it holds them (15 significant), so that
// 1.005 rounds to two places as "1.01", the way it was written.
struct TDecimal {
  std::string Digits; // no leading zero, except for the value 0
  int Exp = 0;        // value = 0.Digits * 10^Exp
  bool Neg = false;
};

TDecimal ToDecimal(double v) {
  TDecimal d;
  d.Neg = std::signbit(v);
  char buf[64];
  auto r =
      std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
  *r.ptr = '\0';
  const char* e = std::find(buf, r.ptr, 'e');
  d.Digits = std::string(1, buf[0]) + std::string(static_cast<const char*>(buf + 2), e);
  d.Exp = std::atoi(e + 1) + 1;
  if (v == 0) d.Exp = 1;
  return d;
}

// Keeps `keep` significant digits, rounding half away from zero.
void RoundDigits(TDecimal& d, int keep) {
  if (keep >= static_cast<int>(d.Digits.size())) return;
  if (keep < 0) {
    d.Digits = "0";
    d.Exp = 1;
    return;
  }
  const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0 && d.Digits[static_cast<size_t>(i)] == '9'; --i)
      d.Digits[static_cast<size_t>(i)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exp;
    }
  }
  if (d.Digits.empty()) {
    d.Digits = "0";
    d.Exp = 1;
  }
}

bool IsZero(const TDecimal& d) {
  return d.Digits.find_first_not_of('0') == std::string::npos;
}

char DigitAt(const TDecimal& d, int i) {
  return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(i)] : '0';
}

std::string Special(double v) {
  return std::isnan(v) ? "Nan" : v > 0 ? "+Inf" : "-Inf";
}

// "-1234.50"; a value that rounds to zero keeps its sign only for Write.
std::string Fixed(double v, int decimals, bool keepNegativeZero = false) {
  if (!std::isfinite(v)) return Special(v);
  decimals = std::clamp(decimals, 0, 1000);
  TDecimal d = ToDecimal(v);
  RoundDigits(d, d.Exp + decimals);
  std::string s;
  if (d.Neg && (keepNegativeZero || !IsZero(d))) s = "-";
  if (d.Exp <= 0) s += '0';
  for (int i = 0; i < d.Exp; ++i)
    s += DigitAt(d, i);
  if (decimals > 0) s += '.';
  for (int i = 0; i < decimals; ++i)
    s += DigitAt(d, d.Exp + i);
  return s;
}

// Format's %e: `digits` significant digits and a three-digit exponent.
std::string FormatScientific(double v, int digits) {
  if (!std::isfinite(v)) return Special(v);
  digits = std::clamp(digits, 1, 1000);
  TDecimal d = ToDecimal(v);
  RoundDigits(d, digits);
  const int exp = IsZero(d) ? 0 : d.Exp - 1;
  std::string s = d.Neg && !IsZero(d) ? "-" : "";
  s += DigitAt(d, 0);
  if (digits > 1) s += '.';
  for (int i = 1; i < digits; ++i)
    s += DigitAt(d, i);
  std::string e = std::to_string(std::abs(exp));
  return s + "E" + (exp < 0 ? "-" : "+") + std::string(e.size() < 3 ? 3 - e.size() : 0, '0') + e;
}

// The general form: fixed while the digits reach the point, else "1.5E-7".
std::string General(double v, int precision) {
  if (!std::isfinite(v)) return Special(v);
  precision = std::clamp(precision, 1, 15);
  TDecimal d = ToDecimal(v);
  RoundDigits(d, precision);
  if (IsZero(d)) return "0";
  while (d.Digits.size() > 1 && d.Digits.back() == '0')
    d.Digits.pop_back();
  const int n = static_cast<int>(d.Digits.size());
  std::string s = d.Neg ? "-" : "";
  if (d.Exp > precision || d.Exp < -4) {
    s += d.Digits[0];
    if (n > 1) s += "." + d.Digits.substr(1);
    return s + "E" + std::to_string(d.Exp - 1);
  }
  if (d.Exp <= 0) return s + "0." + std::string(static_cast<size_t>(-d.Exp), '0') + d.Digits;
  for (int i = 0; i < d.Exp; ++i)
    s += DigitAt(d, i);
  if (n > d.Exp) s += "." + d.Digits.substr(static_cast<size_t>(d.Exp));
  return s;
}

std::string Thousands(const std::string& fixed) {
  size_t start = (fixed[0] == '-') ? 1 : 0;
  size_t dot = fixed.find('.');
  size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
  std::string out = fixed.substr(0, start);
  std::string ip = fixed.substr(start, intEnd - start);
  for (size_t i = 0; i < ip.size(); ++i) {
    if (i > 0 && (ip.size() - i) % 3 == 0) out += ',';
    out += ip[i];
  }
  return out + fixed.substr(intEnd);
}

[[noreturn]] void BadFormat(const std::string& fmt) {
  throw TScriptError("Format '" + fmt + "' invalid or incompatible with argument", "EConvertError");
}
} // namespace

std::string FormatWriteFloat(double v, int width, int prec) {
  if (prec >= 0) return Fixed(v, prec, true);
  // The field holds a sign or blank, "d.", the decimals and "E+ddd".
  int decimals = 16;
  if (width >= 0) decimals = std::clamp(width - 8, 1, 16);
  std::string s = Scientific(v, decimals, 3);
  if (!std::signbit(v)) s = " " + s;
  return s;
}

std::string FloatToText(double v) {
  return General(v, 15);
}

std::string IntToHexText(int64_t value, int digits) {
  uint64_t u = static_cast<uint64_t>(value);
  if (value >= INT32_MIN && value <= INT32_MAX && value < 0) u &= 0xFFFFFFFFu;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
  std::string s = buf;
  if (digits > 64) digits = 64;
  if (static_cast<int>(s.size()) < digits)
    s = std::string(static_cast<size_t>(digits) - s.size(), '0') + s;
  return s;
}

namespace {
// One section of a FormatFloat picture, read into its parts.
struct TPicture {
  enum TKind { IntDigit, DecDigit, Point, Literal, Exponent };
  struct TItem {
    TKind Kind;
    std::string Text; // a literal; '0' or '#' of a digit; "E+"/"E-" of an exponent
    int ExpDigits = 0;
  };
  std::vector<TItem> Items;
  bool Grouping = false;
  int IntDigits = 0, MinInt = 0, DecDigits = 0, MinDec = 0;
};

TPicture ReadPicture(const std::string& f) {
  TPicture p;
  bool point = false;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '"' || c == '\'') {
      const size_t end = f.find(c, i + 1);
      p.Items.push_back(
          {TPicture::Literal, f.substr(i + 1, end == std::string::npos ? end : end - i - 1)});
      if (end == std::string::npos) break;
      i = end;
    } else if (c == '0' || c == '#') {
      p.Items.push_back({point ? TPicture::DecDigit : TPicture::IntDigit, std::string(1, c)});
    } else if (c == '.' && !point) {
      point = true;
      p.Items.push_back({TPicture::Point, "."});
    } else if (c == ',' && !point) {
      p.Grouping = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
      TPicture::TItem e{TPicture::Exponent, std::string(1, 'E') + f[i + 1]};
      for (i += 2; i < f.size() && f[i] == '0'; ++i)
        ++e.ExpDigits;
      --i;
      p.Items.push_back(e);
    } else {
      p.Items.push_back({TPicture::Literal, std::string(1, c)});
    }
  }
  int firstZero = -1, lastDecZero = -1;
  for (auto& it : p.Items) {
    if (it.Kind == TPicture::IntDigit) {
      if (it.Text == "0" && firstZero < 0) firstZero = p.IntDigits;
      ++p.IntDigits;
    } else if (it.Kind == TPicture::DecDigit) {
      if (it.Text == "0") lastDecZero = p.DecDigits;
      ++p.DecDigits;
    }
  }
  p.MinInt = firstZero < 0 ? 0 : p.IntDigits - firstZero;
  p.MinDec = lastDecZero + 1;
  return p;
}

std::string Grouped(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatSection(const TPicture& p, double v, bool withSign) {
  std::string ip, dp, exp;
  bool zero = false;
  const auto exponent = std::find_if(p.Items.begin(), p.Items.end(),
                                     [](auto& it) { return it.Kind == TPicture::Exponent; });
  if (exponent != p.Items.end()) {
    // the mantissa keeps as many integer digits as the picture shows
    const int intDigits = std::max(p.IntDigits, 1);
    TDecimal d = ToDecimal(v);
    RoundDigits(d, intDigits + p.DecDigits);
    zero = IsZero(d);
    for (int i = 0; i < intDigits; ++i)
      ip += DigitAt(d, i);
    for (int i = 0; i < p.DecDigits; ++i)
      dp += DigitAt(d, intDigits + i);
    const int e = zero ? 0 : d.Exp - intDigits;
    std::string digits = std::to_string(std::abs(e));
    if (static_cast<int>(digits.size()) < exponent->ExpDigits)
      digits.insert(0, static_cast<size_t>(exponent->ExpDigits) - digits.size(), '0');
    exp = "E" + std::string(e < 0 ? "-" : exponent->Text[1] == '+' ? "+" : "") + digits;
  } else {
    const std::string fixed = Fixed(std::fabs(v), p.DecDigits);
    const size_t dot = fixed.find('.');
    ip = fixed.substr(0, dot);
    if (dot != std::string::npos) dp = fixed.substr(dot + 1);
    zero = fixed.find_first_not_of("0.") == std::string::npos;
    if (ip == "0") ip.clear();
  }
  while (static_cast<int>(dp.size()) > p.MinDec && dp.back() == '0')
    dp.pop_back();
  if (static_cast<int>(ip.size()) < p.MinInt)
    ip.insert(0, static_cast<size_t>(p.MinInt) - ip.size(), '0');
  // Digits go to the integer places from the right, the first place taking
  // the rest; with grouping the whole integer part goes to the first place.
  std::vector<std::string> intOut(static_cast<size_t>(p.IntDigits));
  if (p.Grouping || p.IntDigits <= 1) {
    if (!intOut.empty()) intOut[0] = p.Grouping ? Grouped(ip) : ip;
  } else {
    size_t left = ip.size();
    for (size_t k = intOut.size(); k-- > 0 && left > 0;) {
      const size_t take = k == 0 ? left : 1;
      intOut[k] = ip.substr(left - take, take);
      left -= take;
    }
  }
  std::string out;
  bool signDone = !withSign || zero || !std::signbit(v);
  size_t intIndex = 0, decIndex = 0;
  for (auto& it : p.Items) {
    if (!signDone && it.Kind != TPicture::Literal) {
      out += '-';
      signDone = true;
    }
    switch (it.Kind) {
    case TPicture::IntDigit:
      out += intOut[intIndex++];
      break;
    case TPicture::DecDigit:
      if (decIndex < dp.size()) out += dp[decIndex];
      ++decIndex;
      break;
    case TPicture::Point:
      if (!dp.empty()) out += '.';
      break;
    case TPicture::Exponent:
      out += exp;
      break;
    case TPicture::Literal:
      out += it.Text;
      break;
    }
  }
  return out;
}
} // namespace

std::string FormatFloatText(const std::string& format, double v) {
  if (!std::isfinite(v)) return Special(v);
  if (format.empty()) return General(v, 15);
  // up to three sections: positive;negative;zero, split outside quotes
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';' && sections.size() < 3) {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  if (v == 0 && sections.size() == 3 && !sections[2].empty())
    return FormatSection(ReadPicture(sections[2]), v, false);
  if (v < 0 && sections.size() >= 2 && !sections[1].empty())
    return FormatSection(ReadPicture(sections[1]), v, false);
  return FormatSection(ReadPicture(sections[0]), v, true);
}

double ReadDecimal(std::string_view text) {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone: huge is infinity, tiny is zero
    const size_t e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    v = tiny ? 0.0 : HUGE_VAL;
  }
  return v;
}

bool ParseFloatText(std::string_view text, double& value) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  std::string_view s = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  const bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') s.remove_prefix(1);
  // digits [. digits] [e [sign] digits], with a digit before or after the point
  size_t i = 0, mantissa = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
    ++i, ++mantissa;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));)
      ++i, ++mantissa;
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      ++i, ++digits;
    if (digits == 0) return false;
  }
  if (i != s.size()) return false;
  double v = 0;
  std::string plain(s);
  if (plain[0] == '.') plain.insert(plain.begin(), '0'); // from_chars wants a digit first
  auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) return false;
  value = negative ? -v : v;
  return true;
}

int ValIntText(std::string_view text, bool isSigned, int64_t& value) {
  value = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (negative && !isSigned) return static_cast<int>(i + 1);
  unsigned base = 10;
  if (i < n && text[i] == '$')
    base = 16, ++i;
  else if (i < n && text[i] == '%')
    base = 2, ++i;
  else if (i < n && text[i] == '&')
    base = 8, ++i;
  else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
    base = 16, i += 2;
  // a signed decimal stays within Int64; other bases take all 64 bits
  const uint64_t limit = base == 10 && isSigned
                             ? (negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1)
                             : ~uint64_t{0};
  uint64_t u = 0;
  size_t digits = 0;
  for (; i < n && text[i] != '\0'; ++i, ++digits) {
    const char c = text[i];
    unsigned d = base;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    if (d >= base || u > (limit - d) / base) return static_cast<int>(i + 1);
    u = u * base + d;
  }
  if (digits == 0) return static_cast<int>(i + 1);
  value = static_cast<int64_t>(negative ? uint64_t{0} - u : u);
  return 0;
}

int ValRealText(std::string_view text, double& value) {
  value = 0;
  const size_t n = text.size();
  auto digit = [&](size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  size_t i = 0;
  while (i < n && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  std::string word(text.substr(start));
  for (char& c : word)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "inf" || word == "nan") {
    const double special = word == "inf" ? HUGE_VAL : std::nan("");
    value = negative ? -special : special;
    return 0;
  }
  size_t mantissa = 0;
  for (; digit(i); ++i)
    ++mantissa;
  if (i < n && text[i] == '.')
    for (++i; digit(i); ++i)
      ++mantissa;
  if (mantissa == 0) return static_cast<int>(i + 1);
  bool tiny = false; // a negative exponent: out of range means too small
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) tiny = text[i++] == '-';
    size_t digits = 0;
    for (; digit(i); ++i)
      ++digits;
    if (digits == 0) return static_cast<int>(i + 1);
  }
  if (i < n) return static_cast<int>(i + 1);
  std::string plain(text.substr(start, i - start));
  if (plain[0] == '.') plain.insert(plain.begin(), '0'); // from_chars wants a digit first
  double v = 0;
  auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (r.ec == std::errc::result_out_of_range && tiny)
    v = 0;
  else if (r.ec != std::errc())
    return static_cast<int>(n + 1);
  value = negative ? -v : v;
  return 0;
}

std::string FormatText(const std::string& fmt, const std::vector<TValue>& args) {
  std::string out;
  size_t argi = 0;
  size_t i = 0;
  auto next = [&]() -> const TValue& {
    if (argi >= args.size()) BadFormat(fmt);
    return args[argi++];
  };
  while (i < fmt.size()) {
    char c = fmt[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    bool left = false;
    int width = -1, prec = -1;
    // optional index "n:"
    size_t save = i;
    int num = 0;
    bool digits = false;
    while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
      num = num * 10 + (fmt[i++] - '0');
      digits = true;
      if (num > 100000) BadFormat(fmt);
    }
    if (digits && i < fmt.size() && fmt[i] == ':') {
      argi = static_cast<size_t>(num);
      ++i;
    } else {
      i = save;
    }
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    // Widths and precisions from the arguments have the same bounds as written ones.
    const auto fromArg = [&](int64_t most) {
      const TValue& v = next();
      if (v.Tag != TTag::Int || v.I > most) BadFormat(fmt);
      return static_cast<int>(std::max<int64_t>(v.I, -1));
    };
    if (i < fmt.size() && fmt[i] == '*') {
      width = fromArg(100000);
      ++i;
    } else {
      while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
        width = (width < 0 ? 0 : width) * 10 + (fmt[i++] - '0');
        if (width > 100000) BadFormat(fmt);
      }
    }
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      prec = 0;
      if (i < fmt.size() && fmt[i] == '*') {
        prec = fromArg(1000);
        ++i;
      } else {
        while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
          prec = prec * 10 + (fmt[i++] - '0');
          if (prec > 1000) BadFormat(fmt);
        }
      }
    }
    if (i >= fmt.size()) BadFormat(fmt);
    char conv = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i++])));
    const TValue& a = next();
    std::string piece;
    switch (conv) {
    case 'd':
    case 'u':
    case 'x': {
      if (a.Tag != TTag::Int) BadFormat(fmt);
      int64_t v = a.I;
      bool neg = false;
      if (conv == 'x') {
        piece = IntToHexText(v, 0);
      } else if (conv == 'u') {
        piece = std::to_string(static_cast<uint64_t>(v >= INT32_MIN && v < 0 ? v & 0xFFFFFFFF : v));
      } else {
        neg = v < 0;
        piece = std::to_string(neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
      }
      if (prec > 0 && static_cast<int>(piece.size()) < prec)
        piece = std::string(static_cast<size_t>(prec) - piece.size(), '0') + piece;
      if (neg) piece = "-" + piece;
      break;
    }
    case 's':
      if (a.Tag == TTag::Str)
        piece = a.AsString();
      else
        BadFormat(fmt);
      if (prec >= 0 && static_cast<int>(piece.size()) > prec)
        piece.resize(static_cast<size_t>(prec));
      break;
    case 'f':
    case 'n':
    case 'e':
    case 'g':
    case 'm': {
      if (a.Tag != TTag::Float && a.Tag != TTag::Int) BadFormat(fmt);
      double v = a.AsFloat();
      if (conv == 'f')
        piece = Fixed(v, prec < 0 ? 2 : prec);
      else if (conv == 'n' || conv == 'm')
        piece = Thousands(Fixed(v, prec < 0 ? 2 : prec));
      else if (conv == 'e')
        piece = FormatScientific(v, prec < 0 ? 15 : std::max(2, prec));
      else
        piece = General(v, prec < 0 ? 15 : prec);
      break;
    }
    case 'p':
      // Script values have no address to show; nil is all zeros, as natively.
      if (a.Tag != TTag::Nil && a.Tag != TTag::Obj) BadFormat(fmt);
      piece = IntToHexText(static_cast<int64_t>(reinterpret_cast<uintptr_t>(
                               a.Tag == TTag::Obj && a.H ? ObjectPtr(a) : nullptr)),
                           16);
      break;
    default:
      BadFormat(fmt);
    }
    if (width > 0 && static_cast<int>(piece.size()) < width) {
      if (left)
        piece.append(static_cast<size_t>(width) - piece.size(), ' ');
      else
        piece = std::string(static_cast<size_t>(width) - piece.size(), ' ') + piece;
    }
    out += piece;
  }
  return out;
}

} // namespace kv::script
