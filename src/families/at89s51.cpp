#include "families/at89s51.h"

#include "families/atmelsignatures.h"
#include "shell/appservices.h"

std::uint8_t TAT89S51::LockInstruction(std::uint8_t value, int lockBitsOption) {
  if (lockBitsOption != 29) return static_cast<std::uint8_t>((value | 0xE0) & 0xE7);
  // One instruction per protection mode: the highest lock bit set decides.
  const int b = (value >> 2) & 7;
  if (b == 0) return 0xE0;
  if (b == 1) return 0xE1;
  if (b <= 3) return 0xE2;
  return 0xE3;
}

bool TAT89S51::SignatureInstruction(int index, std::array<std::uint8_t, 3>& bytes) const {
  const TAtmelPartFacts* facts = AtmelPartFacts(Name);
  const unsigned step = facts ? facts->SignatureStep : 0x100u;
  const unsigned at = (facts ? facts->SignatureAt : 0u) + static_cast<unsigned>(index) * step;
  bytes = {0x28, static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at)};
  return true;
}

TTaskResult TAT89S51::ProgramFuseBits() {
  if (FuseBitsOption == 0) return TAtmelIsp::ProgramFuseBits(); // says there are none
  const TConfigImage image = DialogImage(FuseBitsOption, FuseImage);
  FuseImage = image;
  return Connected([this, &image] {
    TTaskResult r = CheckSignature();
    if (r != trSuccess) return r;
    r = Instruction(0xAC, static_cast<std::uint8_t>((image[0] & 0x0F) | 0x10), 0, 0);
    if (r == trSuccess) WaitMs(e2Tera);
    return r;
  });
}

TTaskResult TAT89S51::ReadFuseBits() {
  if (FuseBitsOption == 0) return TAtmelIsp::ReadFuseBits();
  return Connected([this] {
    TConfigImage read = FuseImage;
    const TTaskResult r = Query(0x21, 0x00, 0x00, read[0]);
    if (r != trSuccess) return r;
    ShowReadImage(FuseBitsOption, FuseImage, read);
    Services().AddMessage("Fuse Bits: " + RegisterText(read.data(), 1));
    return trSuccess;
  });
}

TTaskResult TAT89S51::ProgramLockBits() {
  const TConfigImage image = DialogImage(LockBitsOption, LockImage);
  LockImage = image;
  return Connected([this, &image] {
    TTaskResult r = CheckSignature();
    if (r != trSuccess) return r;
    r = Instruction(0xAC, LockInstruction(image[0], LockBitsOption), 0, 0);
    if (r == trSuccess) WaitMs(e2Tera);
    return r;
  });
}

TTaskResult TAT89S51::ReadLockBits() {
  if (e2Opr.Contains(oLockBitsWriteOnly)) return TAtmelIsp::ReadLockBits();
  return Connected([this] {
    TConfigImage read = LockImage;
    const TTaskResult r = Query(0x24, 0x00, 0x00, read[0]);
    if (r != trSuccess) return r;
    ShowReadImage(LockBitsOption, LockImage, read);
    Services().AddMessage("Lock Bits: " + RegisterText(read.data(), 1));
    return trSuccess;
  });
}
