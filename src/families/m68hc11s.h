#pragma once

#include "families/m68hc11k.h"

// The old MC68HC11A8/E9 masks and the MC68HCP11A1: 256-byte talkers.
class TMC68HC11S : public TMC68HC11K {
public:
  explicit TMC68HC11S(const TDevInfo& info) : TMC68HC11K(info) {
    // The size byte 0 means 256.
    ReadTalker = TalkerOf(TTalkerFamily::HC11S, false, 0);
    WriteTalker = TalkerOf(TTalkerFamily::HC11S, true, 0);
  }
};
