#pragma once

#include <cstdint>
#include <string>

#include "link/usbinterface.h"
#include "tools/waveformlist.h"

// Trigger settings shared by every scope page while the program runs.
struct TScopeSettings {
  TTriggerMode Mode = TTriggerMode::Auto;
  TTriggerEdge Edge = TTriggerEdge::Rising;
  std::int16_t Threshold = 100; // counts
};
TScopeSettings& ScopeSettings();

// The sample-rate, range and multiplier items of the page's boxes.
extern const char* const ScopeRateItems[6];
extern const char* const ScopeRangeItems[9];
extern const char* const ScopeMultiplierItems[7];
extern const int ScopeMultipliers[7];

// Quarter-microsecond ticks of a sample period, less the module's own 1.13 us.
std::int64_t ScopeTicks(std::int64_t periodPs);
// The set-up request for a sample period.
TFrame ScopeSetupRequest(std::int64_t periodPs);

// The acquisition of one scope page: set-up, endpoint-2 blocks, trigger search.
class TScopeAcquisition {
public:
  explicit TScopeAcquisition(TWaveFormList& list) : List(list) {}

  std::string RateText = "20us";
  std::int64_t Period = 0;             // ps, of the last start
  TTaskResult SetupResult = trSuccess; // of the last set-up
  bool LastReadOk = true;              // the last endpoint-2 read delivered

  // "Go": set-up, one block; true while the repeat timer should run.
  bool Go();
  // One repeat-timer tick: the next block with the period of the last start.
  void Tick();
  // "Stop", or the page deactivated.
  void Stop();
  bool Running() const { return IsRunning; }
  // The sample-rate box changed: parse it and send the set-up at once.
  void SetRate(const std::string& text);

  // The threshold box was left: false (nothing changes) when it does not parse.
  static bool SetThreshold(const std::string& text);
  // The range or multiplier box changed: channel 0's Range; false with
  // "Invalid Voltage" for a text that does not parse or gives no range.
  bool SetRange(const std::string& rangeText, int multiplierIndex);

  // Reads one block into the raw buffer; false when the read failed (the
  // buffer keeps what it held).
  bool ReadBlock();

private:
  void Setup();
  TWaveFormList& List;
  bool IsRunning = false;
};
