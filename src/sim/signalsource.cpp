#include "sim/signalsource.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

const char* const SignalGrammar =
    "SIGNAL is SHAPE[:FREQUENCY[,AMPLITUDE[,OFFSET[,DUTY%]]]]; SHAPE is sine, square or\n"
    "pulse (FREQUENCY in Hz, kHz or MHz; the signal swings from OFFSET to OFFSET +\n"
    "AMPLITUDE volts; DUTY is the high part of a pulse, default 10%), or dc:VOLTS.\n"
    "Default: square:1kHz,5V,0V\n";

double TSignalSource::Volts(std::int64_t ps) const {
  if (Shape == Dc || Frequency <= 0) return Offset + (Shape == Dc ? 0 : Amplitude);
  // The phase from whole picoseconds, so sample times that fall on an edge
  // land on it exactly.
  const double periodPs = 1e12 / Frequency;
  const double phase = std::fmod(static_cast<double>(ps), periodPs) / periodPs;
  switch (Shape) {
  case Sine:
    return Offset + Amplitude * (1 - std::cos(2 * std::numbers::pi * phase)) / 2;
  case Square:
  case Pulse:
    return phase < Duty ? Offset + Amplitude : Offset;
  default:
    return Offset;
  }
}

namespace {

// A number followed by one of the units (case-insensitive), or no unit.
bool Number(std::string text, const std::vector<std::pair<std::string, double>>& units,
            double& value) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  std::size_t end = text.size();
  while (end > 0 && std::isalpha(static_cast<unsigned char>(text[end - 1])))
    --end;
  std::string unit = text.substr(end);
  for (char& c : unit)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string number = text.substr(0, end);
  if (number.empty()) return false;
  char* stop = nullptr;
  const double v = std::strtod(number.c_str(), &stop);
  if (*stop != '\0' || !std::isfinite(v)) return false;
  for (const auto& [name, factor] : units)
    if (unit == name) {
      value = v * factor;
      return true;
    }
  return false;
}

} // namespace

bool ParseSignal(const std::string& text, TSignalSource& source, std::string& error) {
  TSignalSource s;
  const std::size_t colon = text.find(':');
  const std::string shape = text.substr(0, colon);
  std::vector<std::string> fields;
  if (colon != std::string::npos) {
    std::string rest = text.substr(colon + 1);
    std::size_t at = 0;
    while (true) {
      const std::size_t comma = rest.find(',', at);
      fields.push_back(rest.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  const std::vector<std::pair<std::string, double>> hz = {
      {"", 1}, {"hz", 1}, {"khz", 1e3}, {"mhz", 1e6}};
  const std::vector<std::pair<std::string, double>> volts = {{"", 1}, {"v", 1}, {"mv", 1e-3}};
  auto bad = [&](const std::string& why) {
    error = "bad signal \"" + text + "\": " + why;
    return false;
  };
  if (shape == "dc") {
    s.Shape = TSignalSource::Dc;
    s.Amplitude = 0;
    if (fields.size() != 1 || !Number(fields[0], volts, s.Offset)) return bad("expected dc:VOLTS");
  } else {
    if (shape == "sine")
      s.Shape = TSignalSource::Sine;
    else if (shape == "square")
      s.Shape = TSignalSource::Square;
    else if (shape == "pulse") {
      s.Shape = TSignalSource::Pulse;
      s.Duty = 0.1;
    } else
      return bad("unknown shape \"" + shape + "\"");
    if (fields.size() > 4) return bad("too many fields");
    if (fields.size() > 0 && (!Number(fields[0], hz, s.Frequency) || s.Frequency <= 0))
      return bad("frequency");
    if (fields.size() > 1 && !Number(fields[1], volts, s.Amplitude)) return bad("amplitude");
    if (fields.size() > 2 && !Number(fields[2], volts, s.Offset)) return bad("offset");
    if (fields.size() > 3) {
      std::string duty = fields[3];
      if (!duty.empty() && duty.back() == '%') duty.pop_back();
      double d = 0;
      if (!Number(duty, {{"", 1}}, d) || d <= 0 || d >= 100) return bad("duty");
      s.Duty = d / 100;
    }
  }
  source = s;
  return true;
}
