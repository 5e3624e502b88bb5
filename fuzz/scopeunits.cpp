// The tools' text parsers: times and voltages with their units, the virtual
// scope's signal text, and the formats of what they give back.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/signalsource.h"
#include "tools/ruler.h"
#include "tools/scopeunits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::int64_t ps = 0;
  if (ParseTime(text, ps)) {
    FormatTime(ps);
    // A parsed time as a view: the ruler must stay finite.
    if (ps > 0 && ps < 100000000000000) TimeRuler(ps / 2, ps);
  }
  std::int32_t uv = 0;
  if (ParseVoltage(text, uv)) {
    std::int64_t divider = 0;
    std::string unit;
    FormatValue(uv, divider, unit);
    if (uv > 0) VoltageRuler(uv, -uv / 2);
  }
  TSignalSource source;
  std::string error;
  if (ParseSignal(text, source, error))
    for (std::int64_t t = 0; t < 4; ++t)
      if (!(source.Volts(t * 123456789) < 1e300)) std::abort();
  return 0;
}
