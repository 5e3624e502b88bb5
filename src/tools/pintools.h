#pragma once

#include <array>
#include <string>

#include "link/usbinterface.h"

// The limits every pin tool measures with: P1 6.0..13.5 V, logic pins
// 0.9..2.0 V, P9 4.5..5.25 V.
TTaskResult MeasureToolPins(TPinResults& results);
// "%nV  ": two decimals, thousands separators, V and two blanks.
std::string PinVoltsText(float volts);

// The nine pin captions of the voltmeter, P1..P9 with GND for P5.
using TPinCaptions = std::array<std::string, 9>;
extern const TPinCaptions DefaultPinCaptions;
