#pragma once

#include "families/m68hc05b.h"

// MC68HC705B16: the B family's bootloader with its own talkers and pins.
class TMC68HC705B : public TMC68HC05B {
public:
  explicit TMC68HC705B(const TDevInfo& info) : TMC68HC05B(info) {
    ReadTalker = TalkerOf(TTalkerFamily::HC705B, false, 90);
    WriteTalker = TalkerOf(TTalkerFamily::HC705B, true, 216);
    McuTraits.PinNames = {"IRQ", "TxD", "RxD", "TCAP1", "Vss", "PD3,PD4", "RESET", "Unused", "Vdd"};
  }

};
