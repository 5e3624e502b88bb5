#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the family knows of each part from its data sheet: the signature
// bytes its serial programming interface reads back, how many calibration
// bytes it has and, on the AT89S parts, where the signature read finds the
// first signature byte and the step to the next (AT89S51/52: 000h, 100h,
// 200h; AT89S8253: 30h, 31h, 32h).
struct TAtmelPartFacts {
  const char* Name;
  std::array<std::uint8_t, 3> Signature;
  bool HasSignature;
  int CalibrationBytes;
  std::uint16_t SignatureAt = 0x000;
  std::uint16_t SignatureStep = 0x100;
};

// The facts of a part by its device name; nullptr for a part the table does
// not know (a device script's part: its signature is then not checked).
const TAtmelPartFacts* AtmelPartFacts(const std::string& name);
