#pragma once

#include "families/m68hc11k.h"

// MC68HC11EA9: its own talkers.
class TMC68HC11ea : public TMC68HC11K {
public:
  explicit TMC68HC11ea(const TDevInfo& info) : TMC68HC11K(info) {
    ReadTalker = TalkerOf(TTalkerFamily::HC11EA, false, 84);
    WriteTalker = TalkerOf(TTalkerFamily::HC11EA, true, 150);
  }
};
