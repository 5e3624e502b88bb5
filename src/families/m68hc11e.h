#pragma once

#include "families/m68hc11k.h"

// MC68HC11A8, E9, E20, F1, L6: their own talkers.
class TMC68HC11E : public TMC68HC11K {
public:
  explicit TMC68HC11E(const TDevInfo& info) : TMC68HC11K(info) {
    ReadTalker = TalkerOf(TTalkerFamily::HC11E, false, 74);
    WriteTalker = TalkerOf(TTalkerFamily::HC11E, true, 140);
  }
};
