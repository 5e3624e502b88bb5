#include "families/at89s8252.h"

#include "link/protocol/atmelcmds.h"
#include "shell/appservices.h"

std::uint16_t TAT89S8252::ReadCommand(bool eeprom) const {
  return eeprom ? CmdAt89ReadEeprom : CmdAt89ReadFlash;
}
std::uint16_t TAT89S8252::WriteCommand(bool eeprom) const {
  return eeprom ? CmdAt89WriteEeprom : CmdAt89WriteFlash;
}
std::uint32_t TAT89S8252::BlockAddress(int offset, bool eeprom) const {
  (void)eeprom;
  return static_cast<std::uint32_t>(offset);
}

bool TAT89S8252::SignatureInstruction(int index, std::array<std::uint8_t, 3>& bytes) const {
  (void)index;
  bytes = {};
  return false; // the set has no signature read
}

TTaskResult TAT89S8252::EnableProgramming() {
  // This set has no echo: the module's status is all there is.
  return ShortInstruction(0xAC, 0x53);
}

TTaskResult TAT89S8252::ChipErase() {
  const TTaskResult r = ShortInstruction(0xAC, 0x04);
  if (r == trSuccess) WaitMs(e2Tera);
  return r;
}

TTaskResult TAT89S8252::ProgramFuseBits() {
  Services().AddMessage(Name + " has no fuse bits");
  Services().AddError();
  return trDevError;
}

TTaskResult TAT89S8252::ReadFuseBits() {
  return ProgramFuseBits();
}

TTaskResult TAT89S8252::ProgramLockBits() {
  const TConfigImage image = DialogImage(LockBitsOption, LockImage);
  LockImage = image;
  return Connected([this, &image] {
    const TTaskResult r = Instruction(0xAC, static_cast<std::uint8_t>(image[0] | 7), 0, 0, 3);
    if (r == trSuccess) WaitMs(e2Tera);
    return r;
  });
}
