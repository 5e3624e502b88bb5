#pragma once

#include "families/atmelisp.h"

// The AT89S8252 and AT89S53: the older 8051 serial set with three-byte
// instructions, byte addresses for both memories and write-only lock bits.
class TAT89S8252 : public TAtmelIsp {
public:
  using TAtmelIsp::TAtmelIsp;

  TTaskResult ChipErase() override;
  TTaskResult ProgramFuseBits() override;
  TTaskResult ReadFuseBits() override;
  TTaskResult ProgramLockBits() override;
  // An 8051's EEPROM has no toolchain address of its own.
  std::vector<TFileWindow> FileWindows() const override { return {}; }

protected:
  std::uint16_t ReadCommand(bool eeprom) const override;
  std::uint16_t WriteCommand(bool eeprom) const override;
  std::uint32_t BlockAddress(int offset, bool eeprom) const override;
  bool SignatureInstruction(int index, std::array<std::uint8_t, 3>& bytes) const override;
  TTaskResult EnableProgramming() override;
};
