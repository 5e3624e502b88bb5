#pragma once

#include "families/m68hc05e.h"

// MC68HC05P3 / MC68HC705P3: the E branch; the two mask sets differ in
// talkers and pins.
class TMC68HC05P : public TMC68HC05E {
public:
  explicit TMC68HC05P(const TDevInfo& info) : TMC68HC05E(info) {
    const bool ver1 = e2Opr.Contains(oVer1);
    const TTalkerFamily family = ver1 ? TTalkerFamily::HC05PVer1 : TTalkerFamily::HC05P;
    ReadTalker = TalkerOf(family, false, ver1 ? 62 : 37);
    WriteTalker = TalkerOf(family, true, ver1 ? 120 : 91);
    if (ver1)
      McuTraits.PinNames = {"IRQ", "PB1", "PA0", "Unused", "Vss", "PA3", "RESET", "Unused", "Vdd"};
    else
      McuTraits.PinNames = {"IRQ", "PB1", "PB0", "Unused", "Vss", "PC2", "RESET", "PC3", "Vdd"};
  }
};
