#include "tools/hwtest.h"

const char* const THwTest::P1Items[7] = {"OFF", "8V", "9V", "10V", "11V", "12V", "13V"};
const std::uint8_t THwTest::P1Codes[7] = {0, 15, 11, 9, 7, 3, 1};
const char* const THwTest::LogicItems[3] = {"Low", "High", "Z-State"};
const char* const THwTest::P9Items[2] = {"OFF", "ON"};

bool THwTest::Tick() {
  if (!Link().Opened()) return false;
  std::uint8_t levels = 0;
  auto state = [this](int i) { return static_cast<std::uint8_t>(Logic[i]); };
  if (Link().SetPins(P1Codes[P1], state(0), state(1), state(2), state(3), state(4), state(5),
                     static_cast<std::uint8_t>(P9), levels) != trSuccess)
    return false;
  TPinResults results;
  MeasureToolPins(results);
  static constexpr std::uint8_t bits[6] = {LevelP2, LevelP3, LevelP4, LevelP6, LevelP7, LevelP8};
  for (int i = 0; i < PinResultCount; ++i) {
    std::string text = PinVoltsText(results[i].Volts);
    if (i >= 1 && i <= 6) text += (levels & bits[i - 1]) ? "  High" : "  Low";
    Values[i] = text;
  }
  return true;
}

void THwTest::Close() {
  if (Link().Opened()) Link().ReleasePins();
}
