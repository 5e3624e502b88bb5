#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One tick of a ruler: its value in the axis' base unit (ps or uV) and label.
struct TRulerTick {
  std::int64_t Value = 0;
  std::string Label;
};

// What a ruler draws: the ticks (a halfway mark goes before each), the unit
// text and whether a last halfway mark follows the last tick.
struct TRuler {
  std::int64_t Divider = 1;
  std::int64_t Step = 1; // in units of Divider
  std::string Unit;      // of the labels
  std::vector<TRulerTick> Ticks;
  bool TrailingHalf = false;
};

// The time ruler over [start, start + span).
TRuler TimeRuler(std::int64_t start, std::int64_t span);
// A channel's voltage scale over [offset, offset + range).
TRuler VoltageRuler(std::int32_t range, std::int32_t offset);
