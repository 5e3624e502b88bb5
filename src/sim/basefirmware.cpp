#include "sim/basefirmware.h"

#include "../../firmware/kvfw.h"
#include "sim/firmwarecontext.h"
#include "sim/firmwarehal.h"

std::uint8_t TBaseFirmware::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                    std::uint8_t* reply) {
  const TFirmwareHardware hw = FirmwareHardwareOf(fw);
  TFirmwareScope scope(hw);
  return kv_base_command(request, reply);
}

void TBaseFirmware::Restart(TFirmwareContext& fw) {
  const TFirmwareHardware hw = FirmwareHardwareOf(fw);
  TFirmwareScope scope(hw);
  kv_base_init();
}
