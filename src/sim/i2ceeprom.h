#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/targetpart.h"

class TSimClock;

// How the part is addressed on the bus: the 24Cxx control byte, or the
// X24C00/X24C01 address byte ((address << 1) | R/W) without a control byte.
enum class TI2CVariant : std::uint8_t { Standard, X24C00, X24C01 };

// What the part's pin 7 (module pin P8) does: a write-protect input (24Cxx),
// the programming-time control of the PCF85xx-type parts (writes need it high),
// or nothing (MCM2814).
enum class TPin7Kind : std::uint8_t { WriteProtect, ProgrammingTime, None };

struct TI2CFaults {
  bool NoAck = false;            // the part acknowledges nothing
  bool StuckSda = false;         // the part holds SDA low while powered
  bool WritesDoNotStick = false; // a write cycle runs, the cells keep their values
  bool StaysBusy = false;        // a write cycle never ends
  bool WpHigh = false;           // WP strapped high on the board
};

// The bus timing the part demands, in ns (standard mode of the 24Cxx data
// sheets): SCL low and high, START set-up and hold, STOP set-up, the bus free
// time between STOP and START.
struct TI2CTiming {
  std::uint32_t LowNs = 4700, HighNs = 4000;
  std::uint32_t StartSetupNs = 4700, StartHoldNs = 4000, StopSetupNs = 4000, BusFreeNs = 4700;
};

// A 24Cxx-type I2C EEPROM at its pins (SCL on P2, SDA on P6, pin 7 on P8),
// from the data sheets: START and STOP are SDA edges while SCL is high, bits
// are sampled on the rising SCL edge and driven by the part after the falling
// one; control byte 1010 + three bits (chip address pins, or the block bits
// A10..A8 of the 24C04..24C16), one or two word-address bytes, a page buffer
// whose address wraps inside the page, a self-timed write cycle started by
// STOP during which the part does not acknowledge its control byte,
// sequential reads rolling over the whole array until the master leaves a
// byte unacknowledged. A bus phase shorter than the data sheet allows is
// recorded in Trace and the part drops the transaction: it acknowledges
// nothing until the next START.
class TI2CEeprom : public TTargetPart {
public:
  struct TTraits {
    TI2CVariant Variant = TI2CVariant::Standard;
    std::uint32_t Capacity = 256;
    int AddressBytes = 1;
    std::uint32_t PageSize = 8;
    std::uint32_t WriteCycleUs = 5000;
    TPin7Kind Pin7 = TPin7Kind::WriteProtect;
    std::uint8_t Slave = 0xA0;
    TI2CTiming Timing;
  };
  // The data-sheet traits of a part by its size, address length and pin-7
  // mode, and by name where a part differs from its size's (the PCF8594 and
  // PCF8598 write pages of 8 bytes).
  static TTraits TraitsFor(std::uint32_t capacity, std::uint8_t addressBits, std::uint8_t pin7,
                           std::uint8_t slave, const std::string& name = "");

  explicit TI2CEeprom(const TTraits& traits);

  bool Busy(std::uint64_t nowUs) const { return nowUs < BusyUntil; }

  TTargetDrive Drive(int pin) const override;
  void PinsChanged(const TPinModel& pins) override;
  void AttachClock(const TSimClock* clock) override { Clock = clock; }

  const TTraits& Facts() const { return Traits; }
  bool Powered() const { return Supply; }
  bool WriteProtected() const;

  std::vector<std::uint8_t> Memory; // erased: FFh
  TI2CFaults Faults;
  std::uint64_t WriteCycles = 0;  // write cycles started
  std::uint32_t Pointer = 0;      // the internal address counter
  std::vector<std::string> Trace; // timing faults the part saw

private:
  enum class TPhase { Idle, Control, AddressHigh, AddressLow, Data, Reading };
  enum class TBit { Ignore, Receive, AckOut, Send, AckIn };
  std::uint64_t Now() const;
  // Checks that `sinceUs` microseconds are at least `minNs`; records a fault
  // and drops the transaction otherwise.
  bool Timed(std::int64_t sinceUs, std::uint32_t minNs, const char* what);
  void OnStart(std::uint64_t now);
  void OnStop(std::uint64_t now);
  void OnRise(bool sda, std::uint64_t now);
  void OnFall();
  // A whole byte received: the acknowledge.
  bool Received(std::uint8_t value, std::uint64_t nowUs);
  std::uint8_t NextReadByte();
  void BeginWrite();
  void Drop();

  TTraits Traits;
  const TSimClock* Clock = nullptr;
  TPhase Phase = TPhase::Idle;
  TBit Bit = TBit::Ignore;
  int BitCount = 0;
  std::uint8_t Shift = 0;
  bool Acked = false;     // our acknowledge of the byte just received
  bool MasterAck = false; // the master's of the byte just sent
  bool SdaLow = false;    // what we drive
  std::uint32_t PageBase = 0;
  std::array<std::uint8_t, 256> Page{};
  std::array<bool, 256> Dirty{};
  bool AnyDirty = false;
  std::uint64_t BusyUntil = 0;
  bool Supply = false;
  bool Pin7High = false;
  bool Pin7Released = true;
  bool Scl = true, Sda = true;
  // When the lines last changed, in us (Never: not since power-up).
  static constexpr std::int64_t Never = -1;
  std::int64_t SclRose = Never, SclFell = Never, StartAt = Never, StopAt = Never;
  bool ClockedSinceStart = false;
};

// Puts the I2C parts (class codes i2cn, i2c0, i2c1) in the virtual socket.
void RegisterI2CSocketParts();
