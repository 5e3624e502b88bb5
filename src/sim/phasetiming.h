#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A bus phase a part times at its pins, begun at sinceUs (negative: nothing
// to time since power-up): true when at least minNs passed by nowUs, else
// false with a line in the part's trace ("CLK low 1000 ns, the part needs
// 2000 ns").
inline bool PhaseLongEnough(std::vector<std::string>& trace, std::int64_t sinceUs,
                            std::uint64_t nowUs, std::uint32_t minNs, const char* what) {
  if (sinceUs < 0) return true;
  const std::int64_t ns = (static_cast<std::int64_t>(nowUs) - sinceUs) * 1000;
  if (ns >= minNs) return true;
  trace.push_back(std::string(what) + " " + std::to_string(ns) + " ns, the part needs " +
                  std::to_string(minNs) + " ns");
  return false;
}
