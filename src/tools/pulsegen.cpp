#include "tools/pulsegen.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "link/protocol/pulsecmds.h"
#include "shell/appservices.h"
#include "tools/scopeunits.h"

const char* const TPulseGen::PeriodCaptions[5] = {"Period, us", "Period, ms", "Period, s",
                                                  "Frequency, Hz", "Frequency,kHz"};
const char* const TPulseGen::WidthCaptions[4] = {"Width, %", "Width, us", "Width, ms", "Width, s"};
const char* const TPulseGen::PinItems[5] = {"P2", "P3", "P6", "P7", "P8"};
const std::uint8_t TPulseGen::PinNumbers[5] = {2, 3, 6, 7, 8};

namespace {

std::string Printf(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The text as a number; a box with what the conversion says when it is not one.
bool ReadNumber(const std::string& text, double& value) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t')
    ++begin;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(begin, &end);
  while (end && (*end == ' ' || *end == '\t'))
    ++end;
  if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
    Services().ShowWarning("Error", "'" + text + "' is not a valid floating point value");
    return false;
  }
  return true;
}

std::int64_t Round5000(double v) {
  return RoundEven(v / 5000) * 5000;
}

} // namespace

std::string TPulseGen::PeriodText() const {
  const double p = static_cast<double>(Period);
  switch (PeriodUnit) {
  case PeriodUs:
    return Printf("%.0f", p / 1000);
  case PeriodMs:
    return Printf("%.3f", p / 1e6);
  case PeriodS:
    return Printf("%.3f", p / 1e9);
  case FreqHz:
    return Printf("%.3f", 1e9 / p);
  default:
    return Printf("%.3f", 1e6 / p);
  }
}

std::string TPulseGen::WidthText() const {
  const double w = static_cast<double>(Width);
  switch (WidthUnit) {
  case WidthUs:
    return Printf("%.15g", w / 1e3);
  case WidthMs:
    return Printf("%.15g", w / 1e6);
  case WidthS:
    return Printf("%.15g", w / 1e9);
  default:
    return Printf("%2.2f", w / static_cast<double>(Period) * 100);
  }
}

void TPulseGen::CyclePeriodUnit() {
  PeriodUnit = PeriodUnit == PeriodUs ? FreqKHz : PeriodUnit - 1;
}

void TPulseGen::CycleWidthUnit() {
  WidthUnit = WidthUnit == WidthPercent ? WidthS : WidthUnit - 1;
}

void TPulseGen::FitWidth(std::int64_t w) {
  if (w < 10000) w = 10000;
  w = Round5000(static_cast<double>(w));
  if (!(w <= Period - 1))
    w = Period / 2;
  else if (Period - w < 20000)
    w = Period - 10000;
  Width = w;
}

bool TPulseGen::ApplyPeriod(const std::string& text) {
  if (text.empty()) return false;
  double v = 0;
  if (!ReadNumber(text, v)) return false;
  double b = 0;
  switch (PeriodUnit) {
  case PeriodUs:
    b = v * 1000;
    break;
  case PeriodMs:
    b = v * 1e6;
    break;
  case PeriodS:
    b = v * 1e9;
    break;
  case FreqHz:
    b = 1e9 / v;
    break;
  default:
    b = 1e6 / v;
    break;
  }
  // 10 s is the longest period; T2 (24 bits of 2.5 us) holds it with room.
  if (!(b >= 1000 && b <= 1e10)) {
    Services().ShowWarning("Warning",
                           "Uncorrect Frequency/Period!\rFrequency(Period) =0.1Hz(10s)-1Mhz(1us)");
    return false;
  }
  struct TBand {
    double Below;
    std::int64_t Period, Width;
  };
  static const TBand bands[] = {{1333.3, 1000, 500},
                                {2857.1, 2000, 1000},
                                {6666.6, 5000, 2500},
                                {13333.3, 10000, 5000},
                                {20000, 20000, 10000}};
  for (const auto& band : bands)
    if (b < band.Below) {
      Period = band.Period;
      Width = band.Width;
      return true;
    }
  Period = Round5000(b);
  if (WidthUnit == WidthPercent)
    Width = Period / 2;
  else
    FitWidth(Width);
  return true;
}

bool TPulseGen::ApplyWidth(const std::string& text) {
  if (text.empty()) return false;
  if (Period < 20000) {
    Width = Period / 2;
    return true;
  }
  double v = 0;
  if (!ReadNumber(text, v)) return false;
  double w = 0;
  switch (WidthUnit) {
  case WidthUs:
    w = v * 1e3;
    break;
  case WidthMs:
    w = v * 1e6;
    break;
  case WidthS:
    w = v * 1e9;
    break;
  default:
    w = static_cast<double>(Period) * v / 100;
    break;
  }
  if (!(w > 0) || !(w < static_cast<double>(Period))) {
    Services().ShowWarning("Warning", "Uncorrect Width!");
    return false;
  }
  FitWidth(Round5000(w));
  return true;
}

std::int64_t TPulseGen::T1() const {
  return RoundEven(static_cast<double>(Width) / PulseTickNs) - 1;
}

std::int64_t TPulseGen::T2() const {
  return RoundEven(static_cast<double>(Period - Width) / PulseTickNs) - 1;
}

std::uint16_t TPulseGen::CommandWord() const {
  if (Period < 1333) return CmdPulseStart1MHz;
  if (Period < 2857) return CmdPulseStart500k;
  return CmdPulseStart;
}

TFrame TPulseGen::Command() const {
  TFrame f{};
  PutWord(f, 0, CommandWord());
  auto put24 = [&f](std::size_t at, std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v) & PulseTicksMax;
    f[at] = static_cast<std::uint8_t>(u);
    f[at + 1] = static_cast<std::uint8_t>(u >> 8);
    f[at + 2] = static_cast<std::uint8_t>(u >> 16);
  };
  put24(PulseT1Offset, T1());
  put24(PulseT2Offset, T2());
  f[PulsePinOffset] = PinNumbers[PinIndex >= 0 && PinIndex < 5 ? PinIndex : 0];
  return f;
}

TTaskResult TPulseGen::Start(const std::string& periodText, const std::string& widthText) {
  ApplyPeriod(periodText);
  ApplyWidth(widthText);
  Link().LoadModule(tmPulse);
  TFrame request = Command();
  if (PowerOn) Link().PowerOn();
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  IsRunning = r == trSuccess;
  return r;
}

void TPulseGen::Stop() {
  IsRunning = false;
  if (Link().HoldCPU() && Link().RunCPU()) Link().ResetDevice();
}
