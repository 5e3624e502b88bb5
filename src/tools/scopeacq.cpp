#include "tools/scopeacq.h"

#include <limits>

#include "link/protocol/scopecmds.h"
#include "shell/appservices.h"
#include "tools/scopeunits.h"

TScopeSettings& ScopeSettings() {
  static TScopeSettings settings;
  return settings;
}

const char* const ScopeRateItems[6] = {"20us", "50us", "100us", "200us", "500us", "1ms"};
const char* const ScopeRangeItems[9] = {"50mV", "100mV", "200mV", "500mV", "1V",
                                        "2V",   "5V",    "10V",   "20V"};
const char* const ScopeMultiplierItems[7] = {"x1", "x2", "x5", "x10", "x20", "x50", "x100"};
const int ScopeMultipliers[7] = {1, 2, 5, 10, 20, 50, 100};

std::int64_t ScopeTicks(std::int64_t periodPs) {
  return RoundEven(4.0 * static_cast<double>(periodPs - ScopeOverheadPs) / 1000000.0);
}

TFrame ScopeSetupRequest(std::int64_t periodPs) {
  const std::int64_t ticks = ScopeTicks(periodPs);
  TFrame f = MakeRequest(CmdScopeSetup);
  PutWord(f, ScopeReloadOffset, static_cast<std::uint16_t>(0xFFFF - ticks));
  f[ScopeTicksHighOffset] = static_cast<std::uint8_t>(ticks >> 16);
  return f;
}

void TScopeAcquisition::Setup() {
  // A rate that does not parse sends no set-up; the previous period stays.
  std::int64_t p = 0;
  if (!ParseTime(RateText, p)) return;
  Period = p;
  Link().LoadModule(tmScope);
  TFrame request = ScopeSetupRequest(Period);
  TFrame reply{};
  SetupResult = Link().SendCommand(request, reply, true);
}

bool TScopeAcquisition::ReadBlock() {
  TWaveBuf& buf = List.Buf;
  // The whole block: two bytes per sample.
  std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(buf.Count()));
  std::uint32_t got = 0;
  if (!Link().TransferEP2(bytes.data(), static_cast<std::uint32_t>(bytes.size()), got))
    return false;
  // Samples a short read did not deliver keep their values.
  for (std::uint32_t i = 0; i + 1 < got && i / 2 < buf.Samples.size(); i += 2)
    buf.Samples[i / 2] = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
  return true;
}

bool TScopeAcquisition::Go() {
  Setup();
  Tick();
  IsRunning = ScopeSettings().Mode != TTriggerMode::Single;
  return IsRunning;
}

void TScopeAcquisition::Tick() {
  LastReadOk = ReadBlock();
  const TScopeSettings& s = ScopeSettings();
  List.ProcessBlock(s.Threshold, s.Edge, static_cast<std::uint8_t>(s.Mode), Period);
}

void TScopeAcquisition::Stop() {
  IsRunning = false;
  if (Link().Opened()) {
    TFrame request = MakeRequest(CmdScopeStop);
    TFrame reply{};
    Link().SendCommand(request, reply, true);
  }
}

void TScopeAcquisition::SetRate(const std::string& text) {
  RateText = text;
  Setup();
}

bool TScopeAcquisition::SetThreshold(const std::string& text) {
  std::int32_t uv = 0;
  if (!ParseVoltage(text, uv)) return false;
  const std::int64_t t = RoundEven(static_cast<double>(uv) * ScopeCountsPerVolt / 1000000.0);
  // A threshold the 16-bit setting cannot hold is refused, not wrapped.
  if (t < std::numeric_limits<std::int16_t>::min() || t > std::numeric_limits<std::int16_t>::max())
    return false;
  ScopeSettings().Threshold = static_cast<std::int16_t>(t);
  return true;
}

bool TScopeAcquisition::SetRange(const std::string& rangeText, int multiplierIndex) {
  std::int32_t uv = 0;
  const int m = multiplierIndex >= 0 && multiplierIndex < 7 ? ScopeMultipliers[multiplierIndex] : 1;
  // A zero or negative range would divide by zero in every conversion.
  if (!ParseVoltage(rangeText, uv) || uv <= 0 ||
      static_cast<std::int64_t>(uv) * m > std::numeric_limits<std::int32_t>::max()) {
    Services().ShowWarning("Error", "Invalid Voltage");
    return false;
  }
  if (List.Count() > 0)
    List[0].Range = static_cast<std::int32_t>(static_cast<std::int64_t>(uv) * m);
  return true;
}
