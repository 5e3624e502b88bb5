#pragma once

#include "families/m68hc05b.h"

// MC68HC05X16/X32: the B family's bootloader with their own talkers and pins.
class TMC68HC05X : public TMC68HC05B {
public:
  explicit TMC68HC05X(const TDevInfo& info) : TMC68HC05B(info) {
    ReadTalker = TalkerOf(TTalkerFamily::HC05X, false, 57);
    WriteTalker = TalkerOf(TTalkerFamily::HC05X, true, 128);
    McuTraits.PinNames = {"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3,PD4", "RESET", "TCAP2", "Vdd"};
  }

};
