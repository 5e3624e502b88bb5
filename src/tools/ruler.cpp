#include "tools/ruler.h"

#include <cmath>
#include <cstdlib>

#include "tools/scopeunits.h"

namespace {

void TimeUnit(std::int64_t t, std::int64_t& divider, std::string& unit) {
  if (t < 1000) {
    divider = 1;
    unit = "ps";
  } else if (t < 1000000) {
    divider = 1000;
    unit = "ns";
  } else if (t < 1000000000) {
    divider = 1000000;
    unit = "us";
  } else if (t >= 1000000000000) {
    divider = 1000000000000;
    unit = "s";
  } else {
    divider = 1000000000;
    unit = "ms";
  }
}

void VoltUnit(std::int64_t v, std::int64_t& divider, std::string& unit) {
  v = std::llabs(v);
  if (v < 1000) {
    divider = 1;
    unit = "uV";
  } else if (v < 1000000) {
    divider = 1000;
    unit = "mV";
  } else {
    divider = 1000000;
    unit = "V";
  }
}

using TUnitRule = void (*)(std::int64_t, std::int64_t&, std::string&);

TRuler Build(std::int64_t from, std::int64_t length, TUnitRule rule, bool absForLabel) {
  TRuler r;
  std::string ignored;
  rule(length / 10, r.Divider, ignored);
  r.Step = NiceNumber(length / (r.Divider * 10));
  if (r.Step < 1) r.Step = 1;
  std::int64_t m =
      RoundEven(static_cast<double>(from) / static_cast<double>(r.Divider) / r.Step) * r.Step;
  if (m * r.Divider < from) m += r.Step;
  std::int64_t labelDivider = 1;
  const std::int64_t labelBase = absForLabel ? std::llabs(m) : m;
  rule((labelBase + 10 * r.Step) * r.Divider, labelDivider, r.Unit);
  const std::int64_t end = from + length;
  std::int64_t last = m;
  for (std::int64_t t = m; t * r.Divider < end; t += r.Step) {
    const double shown = static_cast<double>(t * r.Divider) / static_cast<double>(labelDivider);
    r.Ticks.push_back({t * r.Divider, FormatGeneral(shown)});
    last = t;
    if (r.Ticks.size() > 10000) break; // a degenerate span never loops for long
  }
  r.TrailingHalf = end > last * r.Divider + r.Step * r.Divider / 2;
  return r;
}

} // namespace

TRuler TimeRuler(std::int64_t start, std::int64_t span) {
  return Build(start, span, TimeUnit, false);
}

TRuler VoltageRuler(std::int32_t range, std::int32_t offset) {
  return Build(offset, range, VoltUnit, true);
}
