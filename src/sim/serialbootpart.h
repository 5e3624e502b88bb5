#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/protocol/tms2cmds.h"
#include "sim/targetpart.h"

// The boot interfaces the serial-boot parts speak.
enum class TBootKind : std::uint8_t { Nec, Tms2, Tms4, Tms, St, Cr16 };

// Faults of a virtual serial-boot part.
struct TSerialBootFaults {
  bool NoAnswer = false; // the chip never starts its boot code
  bool NoStick = false;  // one EEPROM byte does not program:
  int NoStickAt = -1;    // this one (-1: the first one written)
  bool WrongId = false;  // ST6: the identification bytes are wrong
  bool Nak = false;      // CR16: the chip refuses every write
  bool ModeLow = false;  // NEC/MOT (NEC) or ENV0 (CR16) held low: the mode pin is wrong
};

// A NEC uPD780828, TMS370, ST6 or CR16 part behind its serial boot or
// programming interface. What the data sheets give: the memory map (EEPROM
// at its address, erased FFh, RAM at the bottom, ROM elsewhere), byte writes
// that erase and program the EEPROM cell in one cycle (10 ms on the TMS370,
// whose boot code is told the write time and leaves a byte unwritten when
// that is shorter), the NEC EEPROM's write-enable bit in its write-control
// register (EEWC) and the ST6's programming mode, and the serial rate that
// follows from the crystal. How the boot protocols frame their bytes the
// data sheets do not say; the model keeps the least that behaves as the
// host expects: the chip starts only with the programming voltage inside its
// window and the supply on, answers only at its own rate, the NEC chip runs
// only our program image, the ST6 identifies itself with 5, 5, 6, 6, 7, the
// CR16 answers its set-up byte 55h, and the TMS370Cx02 boot code only
// survives with its own part's watchdog registers written.
class TSerialBootPart : public TTargetPart {
public:
  struct TTraits {
    TBootKind Kind = TBootKind::Nec;
    std::uint32_t MapSize = 0x10000;
    std::uint32_t E2Start = 0;
    std::uint32_t E2Size = 256;
    std::uint32_t OscillatorKHz = 4000;
    std::uint32_t WriteControl = 0; // NEC: the EEWC register's address
    // TMS370Cx02 types: the watchdog reset register, the prescale register
    // and the value the boot code must write to keep the watchdog quiet.
    std::array<std::uint8_t, 3> Watchdog{Tms2DefaultWdRst, Tms2DefaultWdPrescaleAdr,
                                         Tms2DefaultWdPrescaleData};
  };
  explicit TSerialBootPart(const TTraits& traits);

  static constexpr std::uint64_t ByteWriteUs = 10000;
  static constexpr std::uint32_t RamTop = 0x100;
  static constexpr std::uint8_t NecEnableBit = 0x01;

  // The chip's serial rate with its crystal; 0 for the TMS370Cx02 types,
  // whose boot link the module times itself.
  double Rate() const;
  // The programming voltage window on P1.
  double VoltsLow() const;
  double VoltsHigh() const;

  // Reset into the boot code with the pins as they are; false when the chip
  // does not start it.
  bool EnterBoot(double p1Volts, bool supply);
  bool Booted() const { return Boot; }
  void Halt() { Boot = false; }

  // NEC: a write to a register; the EEWC's enable bit opens the EEPROM.
  void WriteRegister(std::uint32_t address, std::uint8_t value);
  // ST6: the chip switches to programming.
  void EnterProgramming() { Programming = true; }
  // TMS370/ST6: the write time the host's connect frame gave, ms.
  void SetWriteMs(std::uint32_t ms) { WriteMs = ms; }

  std::uint8_t Read(std::uint32_t address) const;
  // One byte write; false when it did not take.
  bool Write(std::uint32_t address, std::uint8_t value, std::uint64_t& busyUs);
  bool IsEeprom(std::uint32_t address) const;

  void PinsChanged(const class TPinModel& pins) override;

  const TTraits& Facts() const { return Traits; }
  std::vector<std::uint8_t> Memory; // the map as "All Memory" shows it
  TSerialBootFaults Faults;
  std::uint32_t OscillatorKHz;
  int Connects = 0;
  std::uint64_t Writes = 0;

private:
  bool EepromOpen() const;
  TTraits Traits;
  bool Boot = false;
  bool Supply = false;
  bool WriteEnabled = false;
  bool Programming = false;
  std::uint32_t WriteMs = 0;
};

// Puts the NEC, TMS370, ST6 and CR16 parts in the virtual socket.
void RegisterSerialBootSocketParts();
