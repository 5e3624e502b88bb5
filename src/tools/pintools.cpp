#include "tools/pintools.h"

#include "tools/scopeunits.h"

const TPinCaptions DefaultPinCaptions = {"P1", "P2", "P3", "P4", "GND", "P6", "P7", "P8", "P9"};

TTaskResult MeasureToolPins(TPinResults& results) {
  return Link().MeasurePins(results, 0.9f, 2.0f, 4.5f, 5.25f, 6.0f, 13.5f);
}

std::string PinVoltsText(float volts) {
  return FormatNumber(volts, 2) + "V  ";
}
