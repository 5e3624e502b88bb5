#pragma once

#include "sim/commandgroup.h"

// The base firmware's command groups (0x00 pins, 0x30 serial link, 0x40
// identification and version): the firmware's own C code (firmware/
// basecmds.c) on the virtual module's hardware layer (firmwarehal).
class TBaseFirmware : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;
};
