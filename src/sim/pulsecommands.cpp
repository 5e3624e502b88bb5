#include "sim/pulsecommands.h"

#include "link/protocol/pulsecmds.h"
#include "sim/firmwarecontext.h"
#include "sim/pinmodel.h"

namespace {

std::uint32_t Get24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
}

// Module pin number to pin index; -1 for a pin the module cannot pulse.
int PulsePin(std::uint8_t number) {
  switch (number) {
  case 2:
    return PinP2;
  case 3:
    return PinP3;
  case 6:
    return PinP6;
  case 7:
    return PinP7;
  case 8:
    return PinP8;
  default:
    return -1;
  }
}

} // namespace

void TPulseCommands::Restart(TFirmwareContext& fw) {
  fw.Pins.ClearPulse();
}

std::uint8_t TPulseCommands::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                     std::uint8_t* reply) {
  (void)reply;
  const std::uint16_t command = static_cast<std::uint16_t>(request[0] | (request[1] << 8));
  const int pin = PulsePin(request[PulsePinOffset]);
  if (pin < 0) return StatusFrameError;
  std::uint64_t highNs = 0, lowNs = 0;
  switch (command) {
  case CmdPulseStart1MHz: // fixed loops: 1 MHz and 500 kHz, half high
    highNs = lowNs = 500;
    break;
  case CmdPulseStart500k:
    highNs = lowNs = 1000;
    break;
  case CmdPulseStart:
    highNs = (static_cast<std::uint64_t>(Get24(request + PulseT1Offset)) + 1) * PulseTickNs;
    lowNs = (static_cast<std::uint64_t>(Get24(request + PulseT2Offset)) + 1) * PulseTickNs;
    break;
  default:
    return StatusFrameError;
  }
  fw.Pins.SetPulse(pin, highNs, lowNs, &fw.Clock);
  return StatusOk;
}
