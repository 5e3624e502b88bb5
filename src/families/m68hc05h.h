#pragma once

#include "families/m68hc05e.h"

// MC68HC05H12: the E branch with its own talkers and pins.
class TMC68HC05H : public TMC68HC05E {
public:
  explicit TMC68HC05H(const TDevInfo& info) : TMC68HC05E(info) {
    ReadTalker = TalkerOf(TTalkerFamily::HC05H, false, 38);
    WriteTalker = TalkerOf(TTalkerFamily::HC05H, true, 102);
    McuTraits.PinNames = {"IRQ", "PB1", "PB0", "PB2", "Vss", "PB3", "RESET", "Unused", "Vdd"};
  }

};
