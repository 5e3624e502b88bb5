#pragma once

#include <array>
#include <string>

#include "tools/pintools.h"

// The voltmeter: every 100 ms the volts of the nine pins and the levels of
// the six logic pins, with the target supply switched by its check box.
class TVoltmeter {
public:
  TPinCaptions Captions = DefaultPinCaptions;
  bool PowerOn = false; // "P9 (Vcc/Vdd) On/Off", cleared at every opening
  std::array<std::string, 9> Values{"", "", "", "", "0V", "", "", "", ""};
  std::array<bool, 6> Lamps{}; // P2, P3, P4, P6, P7, P8

  // The window is shown: the next tick is the first.
  void Show();
  // One timer tick; does nothing while the link is closed. False when the
  // measurement failed: the fields then say so instead of showing zeros.
  bool Tick();
  // The window closes: the pins are released.
  void Close();

private:
  bool FirstTick = true;
};
