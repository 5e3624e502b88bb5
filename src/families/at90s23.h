#pragma once

#include <array>
#include <cstdint>

#include "families/atmelisp.h"

// The AVR parts: their serial instruction set for the signature, fuse bits
// (one fuse bit in the combined byte, the fuse bits in the second byte, or
// up to three fuse bytes), lock bits and calibration bytes.
class TAT90S23 : public TAtmelIsp {
public:
  using TAtmelIsp::TAtmelIsp;

  TTaskResult ProgramFuseBits() override;
  TTaskResult ReadFuseBits() override;
  TTaskResult ProgramLockBits() override;
  TTaskResult ReadLockBits() override;
  TTaskResult ReadCalibration() override;

protected:
  bool SignatureInstruction(int index, std::array<std::uint8_t, 3>& bytes) const override;
};
