#pragma once

#include <cstdint>
#include <string>

// What the virtual scope input sees: a periodic signal that swings from
// Offset to Offset + Amplitude (volts).
struct TSignalSource {
  enum TShape { Sine, Square, Pulse, Dc };
  TShape Shape = Square;
  double Frequency = 1000; // Hz
  double Amplitude = 5;    // volts, peak to peak
  double Offset = 0;       // volts, the lowest level
  double Duty = 0.5;       // square: one half; pulse: the high part (default one tenth)

  // The level at a time in picoseconds.
  double Volts(std::int64_t ps) const;
};

// "square:1kHz,5V,0V", "sine:50Hz,2V,1V", "pulse:10kHz,3.3V,0V,20%", "dc:2.5V".
// False with a reason for a bad text (the source keeps what it held).
bool ParseSignal(const std::string& text, TSignalSource& source, std::string& error);
extern const char* const SignalGrammar;
