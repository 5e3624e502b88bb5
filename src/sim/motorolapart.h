#pragma once

#include <cstdint>
#include <vector>

#include "link/protocol/motorolacmds.h"
#include "sim/targetpart.h"

// Faults of a virtual HC05/HC11 part.
struct TMotorolaFaults {
  bool NoAnswer = false;    // the chip never answers its boot loader
  bool NoStick = false;     // one EEPROM byte does not program:
  int NoStickAt = -1;       // this one (-1: the first one written)
  bool Secured = false;     // HC11: the part is secured; bootstrap refuses
  bool NoAA = false;        // E branch: the talker does not answer AAh
  bool MeasureZero = false; // HC11: the module measures a bit time of 0
  int LateConnects = 0;     // the chip answers only after this many connects
};

// An MC68HC05 in bootloader mode or an MC68HC11 in bootstrap mode, from the
// data sheets: the chip enters its boot ROM at reset (HC05: IRQ held at the
// boot voltage, 8.0..10.5 V; HC11: MODA and MODB low), talks over its SCI at
// the rate its crystal gives (a wrong rate gets no answer), loads a talker
// into RAM and runs it only when it is a talker of ours for its class. The
// memory map holds RAM and registers at the bottom, the EEPROM at its address
// (erased FFh; a bit programs from 1 to 0 only, so the write talker erases a
// byte before it writes one needing a 1 back; 10 ms each on the virtual
// clock), the HC11 CONFIG register, and ROM elsewhere.
class TMotorolaPart : public TTargetPart {
public:
  struct TTraits {
    bool HC11 = false;
    TTalkerFamily Talkers = TTalkerFamily::HC05B;
    std::uint32_t MapSize = 0x2000;
    std::uint32_t E2Start = 0x100;
    std::uint32_t E2Size = 256; // 0: no EEPROM
    std::uint32_t OscillatorKHz = 4000;
    int ConfigAddress = -1; // HC11 CONFIG register
  };
  explicit TMotorolaPart(const TTraits& traits);

  static constexpr std::uint64_t ByteEraseUs = 10000;
  static constexpr std::uint64_t ByteProgramUs = 10000;

  // The chip's SCI rate in its boot ROM (bits per second).
  double BootRate() const;
  // The talker's rate (HC11: the higher rate it switches to).
  double TalkerRate() const;

  // Reset into the boot ROM with the pins as they are; false when the chip
  // does not enter it (IRQ outside the window, no supply, faults).
  bool EnterBoot(double irqVolts, bool supply);
  // The boot ROM receives a talker at `rate`; true when it echoed it (the
  // rate was right), `runs` when it is one of ours for this class.
  bool LoadTalker(const std::uint8_t* image, int length, double rate, bool& runs);

  bool InBoot() const { return Boot; }
  bool TalkerRuns() const { return Talker != 0; }
  bool WriteTalker() const { return Talker == TalkerKindWrite; }
  void StopTalker() { Talker = 0; }

  std::uint8_t Read(std::uint32_t address) const;
  // Programs one byte as the write talker does; false when it did not take.
  bool Write(std::uint32_t address, std::uint8_t value, std::uint64_t& busyUs);
  bool IsEeprom(std::uint32_t address) const;

  void PinsChanged(const class TPinModel& pins) override;

  const TTraits& Facts() const { return Traits; }
  std::vector<std::uint8_t> Memory; // the map as "All Memory" shows it
  TMotorolaFaults Faults;
  std::uint32_t OscillatorKHz;
  int Connects = 0;
  std::uint64_t Erases = 0, Programs = 0;

private:
  TTraits Traits;
  bool Boot = false;
  bool Supply = false;
  std::uint8_t Talker = 0; // TalkerKindRead / TalkerKindWrite while one runs
};

// Puts the HC05 and HC11 parts in the virtual socket.
void RegisterMotorolaSocketParts();
