#include "families/at90s23.h"

#include "devices/configreg.h"
#include "families/atmelsignatures.h"
#include "shell/appservices.h"

namespace {
// Fuse layouts of the older parts with one fuse bit in the combined
// fuse and lock byte.
bool SingleFuseLayout(int option) {
  return option == 12 || option == 14 || option == 16 || option == 17;
}

// Parts whose fuse write carries the fuse bits in the instruction's second
// byte (the data sheets' serial sets): its fixed bits and the fuse bits'
// mask. AT90S2333/4433: 101x xxxx with BODLEVEL, BODEN and CKSEL2..0;
// ATmega103: 1011 x1xx with EESAVE and SUT1..0.
bool SecondByteFuseWrite(int option, std::uint8_t& fixed, std::uint8_t& mask) {
  if (option == 13 || option == 15) {
    fixed = 0xA0;
    mask = 0x1F;
    return true;
  }
  if (option == 22) {
    fixed = 0xB4;
    mask = 0x0B;
    return true;
  }
  return false;
}
} // namespace

bool TAT90S23::SignatureInstruction(int index, std::array<std::uint8_t, 3>& bytes) const {
  bytes = {0x30, 0x00, static_cast<std::uint8_t>(index)};
  return true;
}

TTaskResult TAT90S23::ProgramFuseBits() {
  if (FuseBitsOption == 0) return TAtmelIsp::ProgramFuseBits();
  const TConfigImage image = DialogImage(FuseBitsOption, FuseImage);
  FuseImage = image;
  if (!ConfirmDangerousFuses(image, FuseBitsOption)) {
    Services().AddMessage("Fuse bits not programmed");
    return trProgramCancel;
  }
  return Connected([this, &image] {
    TTaskResult r = CheckSignature();
    if (r != trSuccess) return r;
    if (SingleFuseLayout(FuseBitsOption)) {
      r = Instruction(0xAC, static_cast<std::uint8_t>((image[0] & 1) | 0xBE), 0, 0);
      if (r == trSuccess) WaitMs(e2Tera);
      return r;
    }
    std::uint8_t fixed = 0, mask = 0;
    if (SecondByteFuseWrite(FuseBitsOption, fixed, mask)) {
      r = Instruction(0xAC, static_cast<std::uint8_t>(fixed | (image[0] & mask)), 0, 0);
      if (r == trSuccess) WaitMs(e2Tera);
      return r;
    }
    static constexpr std::uint8_t Commands[3] = {0xA0, 0xA8, 0xA4};
    for (int b = 0; b < 3; ++b) {
      if (!LayoutUsesByte(FuseBitsOption, b)) continue;
      r = Instruction(0xAC, Commands[b], 0, image[static_cast<std::size_t>(b)]);
      if (r != trSuccess) return r;
      WaitMs(e2Tera);
    }
    return trSuccess;
  });
}

TTaskResult TAT90S23::ReadFuseBits() {
  if (FuseBitsOption == 0) return TAtmelIsp::ReadFuseBits();
  return Connected([this] {
    TConfigImage read = FuseImage;
    int count = 1;
    if (SingleFuseLayout(FuseBitsOption)) {
      const TTaskResult r = Query(0x58, 0x00, 0x00, read[0]);
      if (r != trSuccess) return r;
    } else {
      static constexpr std::uint8_t Instructions[3][2] = {{0x50, 0x00}, {0x58, 0x08}, {0x50, 0x08}};
      for (int b = 0; b < 3; ++b) {
        if (!LayoutUsesByte(FuseBitsOption, b)) continue;
        const TTaskResult r =
            Query(Instructions[b][0], Instructions[b][1], 0x00, read[static_cast<std::size_t>(b)]);
        if (r != trSuccess) return r; // nothing read goes into the dialog
        count = b + 1;
      }
    }
    ShowReadImage(FuseBitsOption, FuseImage, read);
    Services().AddMessage("Fuse Bits: " + RegisterText(read.data(), count));
    return trSuccess;
  });
}

TTaskResult TAT90S23::ProgramLockBits() {
  const TConfigImage image = DialogImage(LockBitsOption, LockImage);
  LockImage = image;
  return Connected([this, &image] {
    TTaskResult r = CheckSignature();
    if (r != trSuccess) return r;
    r = Instruction(0xAC, static_cast<std::uint8_t>(image[0] | 0xF9), 0,
                    static_cast<std::uint8_t>(image[0] | 0xC0));
    if (r == trSuccess) WaitMs(e2Tera);
    return r;
  });
}

TTaskResult TAT90S23::ReadLockBits() {
  if (e2Opr.Contains(oLockBitsWriteOnly)) return TAtmelIsp::ReadLockBits();
  return Connected([this] {
    std::uint8_t answer = 0;
    const TTaskResult r = Query(0x58, 0x00, 0x00, answer);
    if (r != trSuccess) return r;
    TConfigImage read = LockImage;
    if (SingleFuseLayout(FuseBitsOption)) {
      // The combined byte holds LB1 in bit 7 and LB2 in bit 6.
      std::uint8_t f = static_cast<std::uint8_t>(answer >> 4);
      f = static_cast<std::uint8_t>((f & ~2) | (((f >> 3) & 1) << 1));
      read[0] = static_cast<std::uint8_t>(f | 0xF9);
    } else {
      read[0] = answer;
    }
    ShowReadImage(LockBitsOption, LockImage, read);
    Services().AddMessage("Lock Bits: " + RegisterText(read.data(), 1));
    return trSuccess;
  });
}

TTaskResult TAT90S23::ReadCalibration() {
  if (!e2Opr.Contains(oCalibration)) return TAtmelIsp::ReadCalibration();
  const TAtmelPartFacts* facts = AtmelPartFacts(Name);
  const int count = facts && facts->CalibrationBytes > 0 ? facts->CalibrationBytes : 1;
  return Connected([this, count] {
    std::uint8_t bytes[4] = {};
    for (int i = 0; i < count; ++i) {
      const TTaskResult r = Query(0x38, 0x00, static_cast<std::uint8_t>(i), bytes[i]);
      if (r != trSuccess) return r;
    }
    Services().AddMessage("Calibration: " + RegisterText(bytes, count));
    return trSuccess;
  });
}
