#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the family knows of each part from its data sheet: the signature
// bytes its serial programming interface reads back, and how many
// calibration bytes it has.
struct TAtmelPartFacts {
  const char* Name;
  std::array<std::uint8_t, 3> Signature;
  bool HasSignature;
  int CalibrationBytes;
};

// The facts of a part by its device name; nullptr for a part the table does
// not know (a device script's part: its signature is then not checked).
const TAtmelPartFacts* AtmelPartFacts(const std::string& name);
