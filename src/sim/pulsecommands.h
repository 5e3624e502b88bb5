#pragma once

#include <cstdint>

#include "sim/commandgroup.h"

// Command group 0xE0 of the pulse module: a start command drives the chosen
// pin with the pulse train until the firmware restarts.
class TPulseCommands : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;
};
