#include "sim/atmelpart.h"

#include <algorithm>

#include "sim/commandfields.h"
#include "sim/pinmodel.h"

TAtmelPart::TAtmelPart(TAtmelTraits traits)
    : Flash(traits.FlashBytes, 0xFF), Eeprom(traits.EepromBytes, 0xFF), Fuses(traits.Fuses),
      Traits(std::move(traits)), PageBuffer(2 * Traits.PageWords, 0xFF) {
  Lock = Traits.Set == TAtmelSet::At89S51 ? 0x00 : 0xFF;
}

bool TAtmelPart::ResetAsserted(const TPinModel& pins) const {
  const std::uint8_t state = pins.LogicState(PinP7);
  return Traits.Set == TAtmelSet::Avr ? state == LogicLow : state == LogicHigh;
}

bool TAtmelPart::ResetDisabled() const {
  if (Traits.RstdisblByte < 0) return false;
  return ((Fuses[static_cast<std::size_t>(Traits.RstdisblByte)] >> Traits.RstdisblBit) & 1) == 0;
}

void TAtmelPart::PinsChanged(const TPinModel& pins) {
  const bool supply = pins.SupplyOn();
  if (supply && !Supply) {
    // The fuses are latched at power-up.
    ResetIsIo = ResetDisabled();
    std::fill(PageBuffer.begin(), PageBuffer.end(), 0xFF);
  }
  Supply = supply;
  const bool reset = supply && ResetAsserted(pins) && !ResetIsIo;
  if (!reset) Enabled = false;
  InReset = reset;
}

bool TAtmelPart::WriteLocked() const {
  switch (Traits.Set) {
  case TAtmelSet::Avr:
    return (Lock & 0x01) == 0 || (Traits.LockStyle != TAvrLockStyle::Mega && (Lock & 0x02) == 0);
  case TAtmelSet::At89S51:
    return (Lock & 0x07) != 0;
  case TAtmelSet::At89S8252:
    return (Lock & 0xE0) != 0xE0;
  }
  return false;
}

bool TAtmelPart::ReadLocked() const {
  switch (Traits.Set) {
  case TAtmelSet::Avr:
    if (Traits.LockStyle == TAvrLockStyle::Mega) return (Lock & 0x03) == 0;
    return (Lock & 0x06) == 0;
  case TAtmelSet::At89S51:
    return (Lock & 0x06) != 0;
  case TAtmelSet::At89S8252:
    return (Lock & 0x40) == 0;
  }
  return false;
}

std::uint8_t TAtmelPart::ReadFlash(std::uint32_t address) const {
  if (ReadLocked()) return 0x00;
  return Flash.empty() ? 0xFF : Flash[address % Flash.size()];
}

std::uint8_t TAtmelPart::ReadEeprom(std::uint32_t address) const {
  if (ReadLocked()) return 0x00;
  return Eeprom.empty() ? 0xFF : Eeprom[address % Eeprom.size()];
}

void TAtmelPart::ProgramFlash(std::uint32_t address, std::uint8_t value, std::uint64_t nowUs) {
  BusyUntil = nowUs + Traits.FlashWriteUs;
  if (WriteLocked() || Flash.empty()) return;
  address %= static_cast<std::uint32_t>(Flash.size());
  if (Faults.NoStick && address == TAtmelFaults::StuckAddress) return;
  Flash[address] &= value; // bits go to 0 only; a chip erase sets them again
}

void TAtmelPart::WriteEeprom(std::uint32_t address, std::uint8_t value, std::uint64_t nowUs) {
  BusyUntil = nowUs + Traits.EepromWriteUs;
  if (WriteLocked() || Eeprom.empty()) return;
  address %= static_cast<std::uint32_t>(Eeprom.size());
  if (Faults.NoStick && address == TAtmelFaults::StuckAddress) return;
  Eeprom[address] = value; // erased and written in one cycle
}

void TAtmelPart::ChipErase(std::uint64_t nowUs) {
  ++ChipErases;
  std::fill(Flash.begin(), Flash.end(), 0xFF);
  std::fill(Eeprom.begin(), Eeprom.end(), 0xFF);
  Lock = Traits.Set == TAtmelSet::At89S51 ? 0x00 : 0xFF;
  BusyUntil = nowUs + Traits.EraseUs;
}

void TAtmelPart::Transfer(const std::uint8_t* in, std::uint8_t* out, int length,
                          std::uint64_t nowUs) {
  std::fill(out, out + length, 0x00);
  // Not powered or not held in reset: MISO is not driven.
  if (!Supply || !InReset) return;
  // A write cycle in progress: the part takes no instruction.
  if (nowUs < BusyUntil) {
    std::fill(out, out + length, 0xFF);
    return;
  }
  switch (Traits.Set) {
  case TAtmelSet::Avr:
    if (length == 4) Avr(in, out, nowUs);
    break;
  case TAtmelSet::At89S51:
    if (length == 4) At89(in, out, nowUs);
    break;
  case TAtmelSet::At89S8252:
    if (length >= 3) At8252(in, out, nowUs);
    break;
  }
}

void TAtmelPart::Avr(const std::uint8_t* in, std::uint8_t* out, std::uint64_t nowUs) {
  const std::uint8_t b0 = in[0], b1 = in[1], b2 = in[2], b3 = in[3];
  // The part echoes the second byte while the third goes in, once in step.
  if (b0 == 0xAC && b1 == 0x53) {
    if (Faults.NoEcho) return;
    Enabled = true;
    out[1] = b0;
    out[2] = b1;
    return;
  }
  if (!Enabled) return;
  out[1] = b0;
  out[2] = b1;
  const std::uint32_t word = static_cast<std::uint32_t>((b1 << 8) | b2);
  switch (b0) {
  case 0xAC:
    if (b1 == 0x80) {
      ChipErase(nowUs);
    } else if ((b1 & 0xE0) == 0xE0) {
      // Lock bits program only; a chip erase clears them.
      if (Traits.LockStyle == TAvrLockStyle::Mega)
        Lock &= static_cast<std::uint8_t>(b3 | 0xC0);
      else
        Lock &= static_cast<std::uint8_t>(b1 | 0xF9);
      BusyUntil = nowUs + Traits.FlashWriteUs;
    } else {
      WriteFuses(b1, b3, nowUs);
    }
    break;
  case 0x20:
  case 0x28:
    out[3] = ReadFlash(2 * word + (b0 == 0x28 ? 1 : 0));
    break;
  case 0x40:
  case 0x48:
    if (Traits.PageWords != 0) {
      const std::uint32_t at = 2 * (b2 % Traits.PageWords) + (b0 == 0x48 ? 1 : 0);
      PageBuffer[at] = b3;
    } else {
      ProgramFlash(2 * word + (b0 == 0x48 ? 1 : 0), b3, nowUs);
    }
    break;
  case 0x4C:
    if (Traits.PageWords != 0) {
      ++PageWrites;
      const std::uint32_t base = 2 * (word - word % Traits.PageWords);
      for (std::uint32_t i = 0; i < PageBuffer.size(); ++i)
        ProgramFlash(base + i, PageBuffer[i], nowUs);
      std::fill(PageBuffer.begin(), PageBuffer.end(), 0xFF);
    }
    break;
  case 0xA0:
    out[3] = ReadEeprom(word);
    break;
  case 0xC0:
    WriteEeprom(word, b3, nowUs);
    break;
  case 0x30:
    out[3] = (b2 & 3) < 3 ? Traits.Signature[b2 & 3] : 0xFF;
    break;
  case 0x38:
    out[3] = Traits.Calibration[b2 & 3];
    break;
  case 0x50:
    out[3] = b1 == 0x08 ? Fuses[2] : Fuses[0];
    break;
  case 0x58:
    if (b1 == 0x08) {
      out[3] = Fuses[1];
      break;
    }
    switch (Traits.LockStyle) {
    case TAvrLockStyle::Combined:
      // LB1 in bit 7, LB2 in bit 6, the fuse bits below them.
      out[3] = static_cast<std::uint8_t>(((Lock & 2) << 6) | ((Lock & 4) << 4) | (Fuses[0] & 0x3F));
      break;
    case TAvrLockStyle::Classic:
      out[3] = static_cast<std::uint8_t>(Lock | 0xF9);
      break;
    case TAvrLockStyle::Mega:
      out[3] = static_cast<std::uint8_t>(Lock | 0xC0);
      break;
    }
    break;
  default:
    break;
  }
}

void TAtmelPart::WriteFuses(std::uint8_t b1, std::uint8_t b3, std::uint64_t nowUs) {
  // Each part takes only its own fuse instruction; any other leaves the fuses.
  switch (Traits.FuseWrite) {
  case TAvrFuseWrite::Bytes:
    if (b1 != 0xA0 && b1 != 0xA8 && b1 != 0xA4) return;
    Fuses[b1 == 0xA0 ? 0 : b1 == 0xA8 ? 1 : 2] = b3;
    break;
  case TAvrFuseWrite::Combined:
    if ((b1 & 0xFE) != 0xBE) return;
    Fuses[0] = static_cast<std::uint8_t>((Fuses[0] & 0xFE) | (b1 & 1));
    break;
  case TAvrFuseWrite::Low5:
    // BODLEVEL, BODEN and CKSEL2..0; SPIEN cannot be changed serially.
    if ((b1 & 0xE0) != 0xA0) return;
    Fuses[0] = static_cast<std::uint8_t>((Fuses[0] & 0xE0) | (b1 & 0x1F));
    break;
  case TAvrFuseWrite::Mega103:
    // EESAVE in bit 3, SUT1..0 in bits 1..0.
    if ((b1 & 0xF4) != 0xB4) return;
    Fuses[0] = static_cast<std::uint8_t>((Fuses[0] & ~0x0B) | (b1 & 0x0B));
    break;
  }
  BusyUntil = nowUs + Traits.FlashWriteUs;
}

void TAtmelPart::At89(const std::uint8_t* in, std::uint8_t* out, std::uint64_t nowUs) {
  const std::uint8_t b0 = in[0], b1 = in[1], b2 = in[2], b3 = in[3];
  if (b0 == 0xAC && b1 == 0x53) {
    if (Faults.NoEcho) return;
    Enabled = true;
    out[3] = 0x69;
    return;
  }
  if (!Enabled) return;
  const std::uint32_t address = static_cast<std::uint32_t>((b1 << 8) | b2);
  switch (b0) {
  case 0xAC:
    if ((b1 & 0xE0) == 0x80) {
      ChipErase(nowUs);
    } else if ((b1 & 0xF8) == 0xE0) {
      if (Traits.LockModes) {
        // Mode 2 programs LB1, mode 3 LB1 and LB2, mode 4 all three.
        static constexpr std::uint8_t Modes[4] = {0, 1, 3, 7};
        Lock |= Modes[b1 & 3];
      } else {
        Lock |= static_cast<std::uint8_t>(b1 & 7);
      }
      BusyUntil = nowUs + Traits.FlashWriteUs;
    } else if ((b1 & 0xF0) == 0x10) {
      Fuses[0] = static_cast<std::uint8_t>(b1 & 0x0F);
      BusyUntil = nowUs + Traits.FlashWriteUs;
    }
    break;
  case 0x20:
    out[3] = ReadFlash(address);
    break;
  case 0x40:
    ProgramFlash(address, b3, nowUs);
    break;
  case 0xA0:
    out[3] = ReadEeprom(address);
    break;
  case 0xC0:
    WriteEeprom(address, b3, nowUs);
    break;
  case 0x21:
    out[3] = Fuses[0];
    break;
  case 0x24:
    out[3] = static_cast<std::uint8_t>(Traits.LockModes ? (Lock & 7) << 2 : Lock & 7);
    break;
  case 0x28: {
    const int index = (static_cast<int>(address) - Traits.SignatureAt) / Traits.SignatureStep;
    const bool at = address >= Traits.SignatureAt &&
                    (address - Traits.SignatureAt) % Traits.SignatureStep == 0 && index < 3;
    out[3] = at ? Traits.Signature[static_cast<std::size_t>(index)] : 0xFF;
    break;
  }
  default:
    break;
  }
}

void TAtmelPart::At8252(const std::uint8_t* in, std::uint8_t* out, std::uint64_t nowUs) {
  const std::uint8_t b0 = in[0], b1 = in[1], b2 = in[2];
  if (b0 == 0xAC) {
    if (b1 == 0x53) {
      if (!Faults.NoEcho) Enabled = true;
    } else if (Enabled && b1 == 0x04) {
      ChipErase(nowUs);
    } else if (Enabled && (b1 & 0x07) == 0x07) {
      Lock &= static_cast<std::uint8_t>(b1 | 0x1F); // LB1..LB3 in bits 7..5, 0 programs
      BusyUntil = nowUs + Traits.FlashWriteUs;
    }
    return;
  }
  if (!Enabled) return;
  // Address bits 12..8 sit in the instruction's top bits and the low three say
  // what; a part without EEPROM (AT89S53) takes A13 in bit 2.
  std::uint32_t address = static_cast<std::uint32_t>(((b0 >> 3) << 8) | b1);
  std::uint8_t op = b0 & 7;
  if (Eeprom.empty() && (op & 3) != 0) {
    address |= static_cast<std::uint32_t>((b0 & 4) << 11);
    op &= 3;
  }
  switch (op) {
  case 1:
    out[2] = ReadFlash(address);
    break;
  case 2:
    ProgramFlash(address, b2, nowUs);
    break;
  case 5:
    out[2] = ReadEeprom(address & 0x7FF);
    break;
  case 6:
    WriteEeprom(address & 0x7FF, b2, nowUs);
    break;
  default:
    break;
  }
}
