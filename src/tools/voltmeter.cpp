#include "tools/voltmeter.h"

void TVoltmeter::Show() {
  FirstTick = true;
  PowerOn = false;
}

bool TVoltmeter::Tick() {
  if (!Link().Opened()) return false;
  if (PowerOn)
    Link().PowerOn();
  else
    Link().PowerOff();
  std::array<bool, 6> levels{};
  const TTaskResult lr = Link().ReadPinLevels(FirstTick ? 0x0001BB00u : 0x1001BB00u, levels);
  FirstTick = false;
  Lamps = lr == trSuccess ? levels : std::array<bool, 6>{};
  TPinResults results;
  // A pin outside the check's window stops the check but the reply still
  // carries what the pins measured; without a reply there is nothing to show.
  const TTaskResult mr = MeasureToolPins(results);
  const bool measured = mr == trSuccess || mr == trDevPowerError || mr == trDevVppError;
  // Result index (P1..P4, P6..P9) to field index (P5 is ground).
  static constexpr int Field[PinResultCount] = {0, 1, 2, 3, 5, 6, 7, 8};
  for (int i = 0; i < PinResultCount; ++i) {
    std::string text = measured ? PinVoltsText(results[i].Volts) : "N/A";
    if (measured && lr == trSuccess && i >= 1 && i <= 6) text += levels[i - 1] ? "  High" : "  Low";
    Values[Field[i]] = text;
  }
  return measured;
}

void TVoltmeter::Close() {
  if (Link().Opened()) Link().ReleasePins();
}
