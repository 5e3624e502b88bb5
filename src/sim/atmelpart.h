#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/targetpart.h"

// The serial instruction set a part answers.
enum class TAtmelSet : std::uint8_t {
  Avr,       // four-byte AVR set, reset active low
  At89S51,   // AT89S51/52/8253: four bytes, reset active high, echo 69h
  At89S8252, // AT89S8252/53: three bytes, reset active high, no echo
};

// How an AVR keeps its lock bits (and, for the oldest, its fuse bit).
enum class TAvrLockStyle : std::uint8_t {
  Classic,  // lock write in byte 2 (bits 2..1); 58h reads xxxxx21x
  Combined, // AT90S2323/2343/4434/8535: 58h reads 12SxxxxF, no separate fuse read
  Mega,     // lock write in byte 4 (bits 5..0); 58h reads 11bbbbbb
};

// How a part takes its fuse write.
enum class TAvrFuseWrite : std::uint8_t {
  Bytes,    // ACh A0h/A8h/A4h, the fuse byte in byte 4
  Combined, // ACh BEh|F: the one fuse bit in byte 2
  Low5,     // AT90S2333/4433: ACh 101x xxxx, fuse bits 4..0 in byte 2
  Mega103,  // ATmega103: ACh 1011 E1TT, EESAVE and SUT1..0 in byte 2
};

// A part's data-sheet facts.
struct TAtmelTraits {
  std::string Name;
  TAtmelSet Set = TAtmelSet::Avr;
  std::uint32_t FlashBytes = 0x2000;
  std::uint32_t EepromBytes = 0;
  std::uint32_t PageWords = 0; // 0: flash written byte by byte
  std::array<std::uint8_t, 3> Signature{0xFF, 0xFF, 0xFF};
  std::array<std::uint8_t, 3> Fuses{0xFF, 0xFF, 0xFF}; // as shipped
  TAvrLockStyle LockStyle = TAvrLockStyle::Classic;
  TAvrFuseWrite FuseWrite = TAvrFuseWrite::Bytes;
  // The address of the first signature byte in the AT89S51 set's read
  // instruction (AT89S51/52: 000h, 100h, 200h; AT89S8253: 30h, 31h, 32h).
  std::uint16_t SignatureAt = 0x000;
  std::uint16_t SignatureStep = 0x100;
  // AT89S51/52: the lock write names a protection mode (E0h..E3h).
  bool LockModes = false;
  std::array<std::uint8_t, 4> Calibration{0xFF, 0xFF, 0xFF, 0xFF};
  std::uint32_t FlashWriteUs = 4500;
  std::uint32_t EepromWriteUs = 9000;
  std::uint32_t EraseUs = 9000;
  int RstdisblByte = -1; // the fuse that turns RESET into an I/O pin
  int RstdisblBit = 0;
};

struct TAtmelFaults {
  bool NoEcho = false;  // programming enable is never answered
  bool NoStick = false; // the byte at StuckAddress keeps its value
  bool LockedAtStart = false;
  static constexpr std::uint32_t StuckAddress = 5;
};

// An AVR or AT89S part behind its serial programming interface, from the
// data sheets: programming enable (entered while reset is asserted), the
// flash (bits go from 1 to 0 only until a chip erase; paged parts through
// the page buffer), the EEPROM (a write erases the byte first), chip erase,
// fuse, lock, signature and calibration bytes, and the lock bits' effects:
// with the first lock bit further programming is refused, with the second
// reading too (a locked read gives 00h). Instructions arriving while a write
// cycle runs are ignored. Flash and EEPROM are kept in buffer order.
class TAtmelPart : public TTargetPart {
public:
  explicit TAtmelPart(TAtmelTraits traits);

  // One serial instruction of `length` bytes: what the part shifted out on
  // MISO while each byte went in.
  void Transfer(const std::uint8_t* in, std::uint8_t* out, int length, std::uint64_t nowUs);
  // A positive pulse on reset (AVR) puts the serial interface back in step.
  void PulseReset() { Enabled = false; }

  void PinsChanged(const TPinModel& pins) override;

  const TAtmelTraits& Facts() const { return Traits; }
  bool Powered() const { return Supply; }
  bool ProgrammingEnabled() const { return Enabled; }
  bool WriteLocked() const;
  bool ReadLocked() const;

  std::vector<std::uint8_t> Flash;
  std::vector<std::uint8_t> Eeprom;
  std::array<std::uint8_t, 3> Fuses;
  // AVR: the lock byte as read (1: unprogrammed). AT89S: the programmed lock
  // bits LB1..LB3 in bits 0..2 (AT89S8252 set: the written byte's bits 7..5).
  std::uint8_t Lock = 0xFF;
  TAtmelFaults Faults;
  std::uint64_t ChipErases = 0;
  std::uint64_t PageWrites = 0;

private:
  void Avr(const std::uint8_t* in, std::uint8_t* out, std::uint64_t nowUs);
  void At89(const std::uint8_t* in, std::uint8_t* out, std::uint64_t nowUs);
  void At8252(const std::uint8_t* in, std::uint8_t* out, std::uint64_t nowUs);
  void ChipErase(std::uint64_t nowUs);
  void WriteFuses(std::uint8_t b1, std::uint8_t b3, std::uint64_t nowUs);
  void ProgramFlash(std::uint32_t address, std::uint8_t value, std::uint64_t nowUs);
  void WriteEeprom(std::uint32_t address, std::uint8_t value, std::uint64_t nowUs);
  std::uint8_t ReadFlash(std::uint32_t address) const;
  std::uint8_t ReadEeprom(std::uint32_t address) const;
  bool ResetAsserted(const TPinModel& pins) const;
  bool ResetDisabled() const;

  TAtmelTraits Traits;
  std::vector<std::uint8_t> PageBuffer;
  std::uint64_t BusyUntil = 0;
  bool Supply = false;
  bool InReset = false;
  bool Enabled = false;
  bool ResetIsIo = false; // RSTDISBL was programmed at the last power-up
};
