#pragma once

#include <cstdint>

#include "sim/commandgroup.h"
#include "sim/signalsource.h"

// Command group 0xD0 of the scope module: the set-up starts sampling the
// signal source at the set period, the stop ends it; endpoint 2 delivers the
// samples as little-endian 16-bit counts, each read taking the time its
// samples take.
class TScopeCommands : public TCommandGroup {
public:
  explicit TScopeCommands(const TSignalSource& source) : Source(source) {}

  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;
  std::uint32_t ReadSamples(TFirmwareContext& fw, std::uint8_t* data,
                            std::uint32_t length) override;

  bool Sampling() const { return Running; }
  std::int64_t PeriodPs() const { return Period; }

private:
  const TSignalSource& Source;
  bool Running = false;
  std::int64_t Period = 0;      // ps
  std::uint64_t NextSample = 0; // samples taken since the set-up
};
