#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/targetpart.h"

// The bus protocols of the older two- and three-wire memories the
// tmEEPROM_MIS module speaks.
enum class TMisProtocol : std::uint8_t { M6M, CAT64, SDE2506, CXK, TC89 };

// Faults a miscellaneous serial memory shows on demand.
struct TMisMemFaults {
  bool WritesDoNotStick = false; // a write cycle runs but the cell keeps its value
  bool StaysBusy = false;        // the write cycle never ends
  bool Silent = false;           // the part drives nothing (missing, or not answering)
};

// A miscellaneous serial memory behind the module's pins, driven by the
// firmware's edges. Cells are kept in buffer order; a 16-bit word W is the
// bytes 2W (high) and 2W+1 (low). Phases shorter than the data sheet allows
// are recorded in Trace and the part drops what they belonged to.
class TMisMemPart : public TTargetPart {
public:
  TMisMemPart(TMisProtocol protocol, std::size_t capacity);

  TMisProtocol Protocol() const { return Kind; }
  std::size_t Capacity() const { return Cells.size(); }
  bool Powered() const { return Supply; }
  std::uint8_t Cell(std::size_t offset) const { return Cells[offset % Cells.size()]; }

  void AttachClock(const TSimClock* clock) override { SimClock = clock; }

  std::vector<std::uint8_t> Cells;
  TMisMemFaults Faults;
  std::uint64_t WriteCycles = 0; // cells written since creation
  std::uint64_t EraseCycles = 0; // chip erases
  std::vector<std::string> Trace;

protected:
  std::uint64_t Now() const;
  // false, with a line in Trace, when less than minNs passed since `since`
  // (Never: nothing to time).
  bool Timed(std::int64_t since, std::uint64_t nowUs, std::uint32_t minNs, const char* what);
  // One cell takes a value (unless the part is told not to).
  void Store(std::size_t offset, std::uint8_t value);

  static constexpr std::int64_t Never = -1;
  bool Supply = false;

private:
  TMisProtocol Kind;
  const TSimClock* SimClock = nullptr;
};

// The three-wire parts: CLK P2, DO P3, P4 (RESET, ORG or OSC), DI P6, CS P7.
// An instruction is a start bit, two opcode bits (10 READ, 01 WRITE, 11 ERASE,
// 00 with the two top address bits: 11 EWEN, 00 EWDS, 10 ERAL) and the
// part's own number of address bits, then the data for WRITE; DI is taken on
// the rising CLK edge. A READ shows a dummy zero on DO after the address, then
// one data bit after each rising edge. Deselecting after a complete WRITE,
// ERASE or ERAL starts the write cycle while writes are enabled; selected and
// before a start bit, DO shows ready (high) or, for the parts with a
// ready/busy output, busy (low). Power-up disables writes.
class TThreeWirePart : public TMisMemPart {
public:
  struct TTraits {
    TMisProtocol Protocol;
    bool CsActiveLow; // CAT64: selected by CS low
    bool ReadyBusy;   // DO shows busy during a write cycle
    bool ResetPin;    // P4 low holds the part in reset (M6M, CAT64)
    bool OrgPin;      // P4 high selects 16 bits (TC89); otherwise Width
    bool OscTimed;    // the write cycle runs on the OSC clock at P4 (CXK)
    int Width;        // data bits when there is no ORG pin
    std::uint32_t WriteCycleUs;
    std::uint32_t MinHalfNs; // CLK high, CLK low, CS deselected
  };
  static const TTraits M6M, CAT64, TC89, CXK;
  // OSC may pause at most this long while a CXK write cycle runs.
  static constexpr std::uint64_t MaxOscGapUs = 2000;
  // DI stable before the rising CLK edge (tDIS).
  static constexpr std::uint32_t DiSetupNs = 400;

  TThreeWirePart(const TTraits& traits, std::size_t capacity, int addressBits);

  const TTraits& Facts() const { return Traits; }
  bool WritesEnabled() const { return WriteEnable; }
  bool Busy(std::uint64_t nowUs) const;

  TTargetDrive Drive(int pin) const override;
  void PinsChanged(const TPinModel& pins) override;

private:
  enum class TState { Idle, Opcode, Address, Data, Reading, Done };
  enum class TPending { None, Write, Erase, EraseAll };
  bool Wide() const { return Traits.OrgPin ? OrgHigh : Traits.Width == 16; }
  std::uint32_t Words() const;
  std::uint32_t WordAt(std::uint32_t address) const;
  void Clock(bool di);
  void Decode();
  void Deselect(std::uint64_t nowUs);
  void Finish(std::uint64_t nowUs); // ends a write cycle that is due
  void Reset();

  TTraits Traits;
  int AddressBits;
  bool OrgHigh = false, InReset = false, WriteEnable = false;
  TState State = TState::Idle;
  int Need = 0, Opcode = 0, OutBit = 0;
  std::uint32_t Shift = 0, Address = 0, Data = 0;
  bool Out = false;

  // The write cycle: what it writes when it ends, and when.
  TPending Cycle = TPending::None;
  std::uint32_t CycleAddress = 0, CycleData = 0;
  std::uint64_t CycleEnd = 0;
  bool CycleForever = false, OscStalled = false;
  std::uint64_t LastOsc = 0;
  TPending Pending = TPending::None;

  bool Cs = false, Clk = false, Osc = false, Di = false, Refused = false;
  std::int64_t CsOff = Never, ClkRose = Never, ClkFell = Never, DiChanged = Never;
};

// The virtual part for a catalogue entry of the miscellaneous serial memories
// by its class code ("m6m8", "cat6", "sdes", "cxso", "tcto"), capacity in
// bytes and address bits (e2len), erased; nullptr for another class.
std::shared_ptr<TMisMemPart> MakeMisMemPart(const std::string& classCode, std::uint32_t capacity,
                                            int addressBits);
