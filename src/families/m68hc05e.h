#pragma once

#include "families/m68hc05b.h"

// The MC68HC05E6 branch: the talker is started with 0x2007 and answers AAh
// when it runs; the read connection skips the first read.
class TMC68HC05E : public TMC68HC05B {
public:
  explicit TMC68HC05E(const TDevInfo& info);

  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override;

protected:
  // 0x2007 with the talker's size; trBootError when it did not answer AAh.
  TTaskResult StartTalkerE(const TTalker& talker);
};
