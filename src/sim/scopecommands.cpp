#include "sim/scopecommands.h"

#include <algorithm>
#include <cmath>

#include "link/protocol/scopecmds.h"
#include "sim/firmwarecontext.h"
#include "sim/simclock.h"

namespace {

constexpr double CountsPerVolt = 62.0606;

} // namespace

void TScopeCommands::Restart(TFirmwareContext& fw) {
  (void)fw;
  Running = false;
  NextSample = 0;
}

std::uint8_t TScopeCommands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                     std::uint8_t* reply) {
  (void)fw;
  (void)reply;
  const std::uint16_t command = static_cast<std::uint16_t>(request[0] | (request[1] << 8));
  switch (command) {
  case CmdScopeSetup: {
    const std::uint16_t reload = static_cast<std::uint16_t>(request[ScopeReloadOffset] |
                                                            (request[ScopeReloadOffset + 1] << 8));
    const std::int64_t ticks =
        (static_cast<std::int64_t>(request[ScopeTicksHighOffset]) << 16) | (0xFFFF - reload);
    // The sampling loop is paced by a 1 MHz timer: the period the reload
    // asks for, to the nearest microsecond.
    const std::int64_t asked = ticks * ScopeTickPs + ScopeOverheadPs;
    Period = std::max<std::int64_t>((asked + 500000) / 1000000, 1) * 1000000;
    Running = true;
    NextSample = 0;
    return StatusOk;
  }
  case CmdScopeStop:
    Running = false;
    return StatusOk;
  default:
    return StatusFrameError;
  }
}

std::uint32_t TScopeCommands::ReadSamples(TFirmwareContext& fw, std::uint8_t* data,
                                          std::uint32_t length) {
  if (!Running || Period <= 0) return 0;
  const std::uint32_t n = length / 2;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto t = static_cast<std::int64_t>(NextSample + i) * Period;
    const double counts = std::nearbyint(Source.Volts(t) * CountsPerVolt);
    const auto s = static_cast<std::uint16_t>(std::clamp(counts, 0.0, 65535.0));
    data[2 * i] = static_cast<std::uint8_t>(s);
    data[2 * i + 1] = static_cast<std::uint8_t>(s >> 8);
  }
  NextSample += n;
  fw.Clock.Advance(static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(Period) / 1000000);
  return 2 * n;
}
