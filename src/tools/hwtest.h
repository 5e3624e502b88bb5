#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/pintools.h"

// The hardware test: drives each pin as selected and shows what the pins
// measure, once a second.
class THwTest {
public:
  static const char* const P1Items[7];
  static const std::uint8_t P1Codes[7];
  static const char* const LogicItems[3]; // "Low", "High", "Z-State"
  static const char* const P9Items[2];

  int P1 = 0;                                 // index into P1Items
  std::array<int, 6> Logic{2, 2, 2, 2, 2, 2}; // P2, P3, P4, P6, P7, P8
  int P9 = 0;
  std::array<std::string, 8> Values; // P1..P4, P6..P9

  // One tick; nothing happens while the link is closed or SetPins fails.
  bool Tick();
  void Close();
};
