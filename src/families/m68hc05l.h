#pragma once

#include "families/m68hc05e.h"

// MC68HC05L28: the E branch; the connection test writes at offset FEh.
class TMC68HC05L : public TMC68HC05E {
public:
  explicit TMC68HC05L(const TDevInfo& info) : TMC68HC05E(info) {
    ReadTalker = TalkerOf(TTalkerFamily::HC05L, false, 36);
    WriteTalker = TalkerOf(TTalkerFamily::HC05L, true, 103);
    McuTraits.PinNames = {"IRQ", "PA1", "PA0", "PB2", "Vss", "PB3,PB6", "RESET", "Unused", "Vdd"};
  }

protected:
  int TestWriteOffset() const override { return 0xFE; }
};
