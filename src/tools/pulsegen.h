#pragma once

#include <cstdint>
#include <string>

#include "link/usbinterface.h"

// The pulse generator: period and width entry in several units, their
// quantisation to what the pulse module produces, and start/stop. Times are
// nanoseconds in 64 bits, as periods reach 10 s.
class TPulseGen {
public:
  enum TPeriodUnit { PeriodUs, PeriodMs, PeriodS, FreqHz, FreqKHz };
  enum TWidthUnit { WidthPercent, WidthUs, WidthMs, WidthS };
  static const char* const PeriodCaptions[5];
  static const char* const WidthCaptions[4];
  static const char* const PinItems[5];
  static const std::uint8_t PinNumbers[5];

  std::int64_t Period = 2000000;
  std::int64_t Width = 1000000;
  int PeriodUnit = FreqKHz;
  int WidthUnit = WidthPercent;
  int PinIndex = 0; // "P2"
  bool PowerOn = false;

  bool Running() const { return IsRunning; }
  // The edit boxes, the output box and the P9 box are enabled while idle.
  bool ControlsEnabled() const { return !IsRunning; }

  std::string PeriodText() const;
  std::string WidthText() const;
  void CyclePeriodUnit(); // kHz, Hz, s, ms, us, kHz
  void CycleWidthUnit();  // %, s, ms, us, %

  // Enter or leaving the box; a warning box and no change for a bad entry.
  // False when nothing changed.
  bool ApplyPeriod(const std::string& text);
  bool ApplyWidth(const std::string& text);

  // High and low times in 2.5 us ticks less one (-1 for the shortest periods).
  std::int64_t T1() const;
  std::int64_t T2() const;
  std::uint16_t CommandWord() const;
  TFrame Command() const;

  // Applies the texts, loads the pulse module and starts the train. The
  // controls stay enabled when the module refused, so the failure shows.
  TTaskResult Start(const std::string& periodText, const std::string& widthText);
  // Restarts the module's firmware, which ends the train.
  void Stop();

private:
  void FitWidth(std::int64_t w);
  bool IsRunning = false;
};
