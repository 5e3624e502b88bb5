#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/mismempart.h"

// SDE2506: 128 x 8 EEPROM on a clock (P2), the bidirectional data line D
// (P6) and CE (P7), with TP (P3) held low. With CE high the part is reset and
// takes D on each rising clock into its shift register, least significant bit
// first: seven address bits and the control bit CB (0 read, 1 reprogram), for
// a write the data byte before them. CE low enables it: a read's first clock
// pulse moves the cell into the register, whose sixteen bits (the cell, the
// address, CB) then show on D, one after each rising edge. Reprogramming: each
// rising clock ends the running phase and, up to the second, starts one at
// D's level (1 erase, 0 write); a phase shorter than 10 ms changes nothing and
// is recorded in Trace, as are clock phases shorter than the data sheet's.
// A write programs zeros only, so a cell is erased first. No ready output.
class TSDE2506Part : public TMisMemPart {
public:
  static constexpr std::uint64_t ProgramUs = 10000; // erase or write
  static constexpr std::uint32_t MinHalfNs = 2000;  // clock high and low, CE to clock

  explicit TSDE2506Part(std::size_t capacity) : TMisMemPart(TMisProtocol::SDE2506, capacity) {}

  TTargetDrive Drive(int pin) const override;
  void PinsChanged(const TPinModel& pins) override;

private:
  enum class TMode { Entry, Idle, Read, Reprogram };
  void Enable();
  void Rising(bool d, std::uint64_t nowUs);
  void EndPhase(std::uint64_t nowUs, bool apply);

  TMode Mode = TMode::Idle;
  std::uint32_t Bits = 0;
  int Count = 0;
  std::uint16_t Register = 0;
  int OutBit = -1; // -1: the cell is not in the register yet
  std::uint8_t Address = 0, Data = 0xFF;
  int Phases = 0;
  bool PhaseRunning = false, PhaseErase = false;
  std::uint64_t PhaseStart = 0;
  bool Ce = false, Clk = false, Tp = false, Refused = false;
  std::int64_t ClkRose = Never, ClkFell = Never, CeChanged = Never;
};
