#include "tools/scopeunits.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

std::int64_t RoundEven(double x) {
  return static_cast<std::int64_t>(std::nearbyint(x));
}

namespace {

struct TUnit {
  const char* Name;
  double Factor;
};

// Splits "number unit" at the last decimal digit and looks the unit up.
bool ParseWithUnit(const std::string& text, const TUnit* units, int unitCount, double& value) {
  std::string s = text;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.pop_back();
  std::size_t lastDigit = std::string::npos;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(s[i]))) lastDigit = i;
  if (lastDigit == std::string::npos) return false;
  const std::string number = s.substr(0, lastDigit + 1);
  std::string unit = s.substr(lastDigit + 1);

  std::size_t first = 0;
  while (first < number.size() && std::isspace(static_cast<unsigned char>(number[first])))
    ++first;
  if (first == number.size()) return false;
  const char* begin = number.c_str() + first;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end != number.c_str() + number.size() || !std::isfinite(v)) return false;

  std::size_t u = 0;
  while (u < unit.size() && std::isspace(static_cast<unsigned char>(unit[u])))
    ++u;
  unit = unit.substr(u, 2);
  for (char& c : unit)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < unitCount; ++i)
    if (unit == units[i].Name) {
      value = v * units[i].Factor;
      return true;
    }
  return false;
}

} // namespace

bool ParseTime(const std::string& text, std::int64_t& picoseconds) {
  static const TUnit units[] = {{"s", 1e12}, {"ms", 1e9}, {"m", 1e9}, {"us", 1e6}, {"u", 1e6},
                                {"ns", 1e3}, {"n", 1e3},  {"ps", 1},  {"p", 1},    {"", 1}};
  double v = 0;
  if (!ParseWithUnit(text, units, static_cast<int>(std::size(units)), v)) return false;
  // A time the 64-bit field cannot hold is refused rather than wrapped.
  if (std::fabs(v) >= 9.2e18) return false;
  picoseconds = RoundEven(v);
  return true;
}

bool ParseVoltage(const std::string& text, std::int32_t& microvolts) {
  static const TUnit units[] = {{"v", 1e6}, {"mv", 1e3}, {"m", 1e3}, {"uv", 1}, {"u", 1}, {"", 1}};
  double v = 0;
  if (!ParseWithUnit(text, units, static_cast<int>(std::size(units)), v)) return false;
  const double r = std::nearbyint(v);
  if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
    return false;
  microvolts = static_cast<std::int32_t>(r);
  return true;
}

std::string FormatNumber(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  const bool negative = !s.empty() && s[0] == '-';
  const std::size_t intStart = negative ? 1 : 0;
  std::size_t intEnd = s.find('.');
  if (intEnd == std::string::npos) intEnd = s.size();
  for (std::size_t i = intEnd; i > intStart + 3; i -= 3)
    s.insert(i - 3, ",");
  return s;
}

std::string FormatGeneral(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

std::string FormatSI(double value, const std::string& unit) {
  if (value == 0 || !std::isfinite(value)) return "0 " + unit;
  static const struct {
    double Scale;
    const char* Prefix;
  } prefixes[] = {{1e9, "G"},  {1e6, "M"},          {1e3, "k"},  {1, ""},
                  {1e-3, "m"}, {1e-6, "\u00B5"}, {1e-9, "n"}, {1e-12, "p"}};
  const double magnitude = std::fabs(value);
  for (const auto& p : prefixes) {
    // 999.96 rounds to 1000: it reads as the next prefix's 1.000.
    if (magnitude < p.Scale * 0.99995 && p.Scale > 1e-12) continue;
    const double scaled = std::fabs(value / p.Scale);
    const int decimals = scaled >= 99.995 ? 1 : scaled >= 9.9995 ? 2 : 3;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f %s", decimals, value / p.Scale, p.Prefix);
    return buf + unit;
  }
  return "0 " + unit;
}

std::string FormatTime(std::int64_t ps) {
  struct TStep {
    double Below;
    double Factor;
    int Decimals;
    const char* Unit;
  };
  static const TStep steps[] = {
      {1e3, 1, 0, "ps"}, {1e6, 1e3, 3, "ns"}, {1e9, 1e6, 6, "us"}, {1e12, 1e9, 9, "ms"}};
  const double t = static_cast<double>(ps);
  for (const auto& s : steps)
    if (t < s.Below) return FormatNumber(t / s.Factor, s.Decimals) + s.Unit;
  return FormatNumber(t / 1e12, 12) + "s";
}

std::string FormatValue(std::int64_t microvolts, std::int64_t& divider, std::string& unit) {
  const double v = static_cast<double>(microvolts);
  if (divider != 0) return FormatGeneral(v / static_cast<double>(divider));
  const double magnitude = std::fabs(v);
  int decimals = 0;
  if (magnitude < 1000) {
    divider = 1;
    unit = "uV";
  } else if (magnitude < 1e6) {
    divider = 1000;
    unit = "mV";
    decimals = 3;
  } else {
    divider = 1000000;
    unit = "V";
    decimals = 6;
  }
  return FormatNumber(v / static_cast<double>(divider), decimals);
}

std::int64_t NiceNumber(std::int64_t a) {
  if (a > 1000) return a;
  if (a > 500) return 1000;
  if (a > 200) return 500;
  if (a > 100) return 200;
  if (a > 50) return 100;
  if (a > 20) return 50;
  if (a > 10) return 20;
  if (a > 5) return 10;
  if (a > 2) return 5;
  if (a == 2) return 2;
  return 1;
}

double SampleVolts(std::uint16_t counts) {
  return counts / ScopeCountsPerVolt;
}

std::int64_t SamplePixels(std::uint16_t counts, int h, std::int32_t range) {
  if (range == 0) return 0;
  return RoundEven(static_cast<double>(counts) * h * MicrovoltsPerCount / range);
}

std::int64_t MicrovoltsToRow(std::int64_t microvolts, int h, std::int32_t range,
                             std::int32_t offset) {
  if (range == 0) return h;
  return RoundEven(h - static_cast<double>(microvolts - offset) * h / range);
}

std::int64_t RowToMicrovolts(int y, int h, std::int32_t range, std::int32_t offset) {
  if (range == 0 || h == 0) return 0;
  return RoundEven(static_cast<double>(range) * (h - y - 1) / h + offset);
}

std::int32_t ShiftedOffset(std::int32_t offset, int dy, int h, std::int32_t range) {
  if (h == 0) return offset;
  const double o = offset + std::nearbyint(static_cast<double>(dy) * range / h);
  if (o > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (o < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(o);
}
