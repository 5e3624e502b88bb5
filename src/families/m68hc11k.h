#pragma once

#include "families/m68hc05b.h"

// MC68HC11 parts in bootstrap mode: connect 0x2005, the bootstrap rate from
// the oscillator or found by the 0x2008 probes ("Auto"), and the talker
// started at the higher rate with 0x2006. The subclasses change the talkers.
class TMC68HC11K : public TMC68HC05B {
public:
  explicit TMC68HC11K(const TDevInfo& info);

  TTaskResult ConnectRead() override;
  TTaskResult ConnectWrite() override;
  TTaskResult TestConnectionOnce() override;

  // The bootstrap rate of an oscillator (kHz): 7812.5 at 8000, 0 for "Auto".
  static float BootRateOf(int oscillatorKHz) { return oscillatorKHz / 1.024f; }
  // The automatic search's candidate i (1..ProbeCount).
  static float ProbeRate(int i);
  // The rate the measured bit time c gives.
  static float MeasuredRate(std::uint32_t c);
  // The link's wait time (ms, rounded) at `rate`.
  static std::uint32_t WaitTimeOf(float rate);
  // The line of a probe whose measured bit time gives no rate.
  static constexpr const char* BaudMeasureErrorText = "Baudrate Measure Error";
  static constexpr int ProbeCount = 240;
  static constexpr float TalkerRateFactor = 1.228786f;

  // Sets the link to `rate`, or finds the chip's rate when it is 0.
  TTaskResult SetupBaud(float& rate);
  TTaskResult StartTalker(std::uint8_t size, float rate);

  static TMcuTraits Traits11K();

private:
  TTaskResult Connect(const TTalker& talker);
};
