#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "link/protocol/le32.h"

// The module's serial link as both ends see it: the host sets a divider of the
// module's 4 MHz time base, the module's bit rate follows from it, and a
// target's UART takes a rate within SerialRateTolerance of its own.
constexpr double SerialClockHz = 4000000.0;
constexpr int SerialDividerOffset = 5;
constexpr double SerialRateTolerance = 0.035;

// The divider the host sends for `rate`. A rate the time base cannot divide to
// gives the fastest setting instead of an undefined division.
inline int SerialDivider(double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return 0;
  const double ticks = std::nearbyint(SerialClockHz / rate) - SerialDividerOffset;
  return static_cast<int>(std::clamp(ticks, 0.0, 65535.0));
}

// The bit rate the module runs at with `divider`.
inline double SerialRateOfDivider(std::uint16_t divider) {
  return SerialClockHz / (divider + static_cast<double>(SerialDividerOffset));
}

// True when a UART at `wanted` takes characters sent at `rate`.
inline bool SerialRateMatches(double rate, double wanted) {
  return wanted > 0 && std::fabs(rate / wanted - 1.0) <= SerialRateTolerance;
}

// Time of `chars` characters (10 bits each) at `rate`, microseconds; 0 at no rate.
inline std::uint64_t CharsUs(double rate, int chars) {
  return rate > 0 ? static_cast<std::uint64_t>(chars * 10 * 1e6 / rate) : 0;
}
