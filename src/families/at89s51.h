#pragma once

#include "families/atmelisp.h"

// The AT89S51/52 and AT89S8253: the AVR frames with the 8051 parts'
// instructions for fuses, lock bits and the signature (reset active high).
class TAT89S51 : public TAtmelIsp {
public:
  using TAtmelIsp::TAtmelIsp;

  TTaskResult ProgramFuseBits() override;
  TTaskResult ReadFuseBits() override;
  TTaskResult ProgramLockBits() override;
  TTaskResult ReadLockBits() override;

  // The lock-write instruction's second byte for a dialog value.
  static std::uint8_t LockInstruction(std::uint8_t value, int lockBitsOption);

protected:
  bool SignatureInstruction(int index, std::array<std::uint8_t, 3>& bytes) const override;
};
