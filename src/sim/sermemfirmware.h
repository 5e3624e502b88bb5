#pragma once

#include "sim/commandgroup.h"
#include "sim/serialmemparams.h"

// The serial-memory protocol module's groups (firmware/sermem.c: I2C so far):
// the firmware's own C code on the virtual module's hardware layer, clocking
// the pins of the part in the socket.
class TSerialMemFirmware : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override;
  void Restart(TFirmwareContext& fw) override;

  // A fault of the firmware: every block reply carries this count.
  TReplyCountFault ReplyFault;
};
