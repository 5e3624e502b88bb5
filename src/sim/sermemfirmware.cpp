#include "sim/sermemfirmware.h"

#include "../../firmware/sermem.h"
#include "link/protocol/i2ccmds.h"
#include "link/protocol/serialmemframe.h"
#include "sim/firmwarecontext.h"
#include "sim/firmwarehal.h"

// The firmware and the host's families read the same frames.
static_assert(KV_GROUP_I2C == I2CGroup && KV_I2C_CONNECT == CmdI2CConnect &&
              KV_I2C_READ == CmdI2CRead && KV_I2C_WRITE == CmdI2CWrite &&
              KV_I2C_READ_ADDRESS_BYTE == CmdI2CReadAddressByte &&
              KV_I2C_WRITE_ADDRESS_BYTE == CmdI2CWriteAddressByte &&
              KV_I2C_WRITE_X24 == CmdI2CWriteX24 && KV_I2C_READ_X24 == CmdI2CReadX24);
static_assert(SM_ADDRESS == FrameAddress && SM_COUNT == FrameCount && SM_DATA == FrameData &&
              SM_MAX_DATA == FrameMaxData && SM_CONN_SETUP == ConnPowerSetup &&
              SM_CONN_WRITE == ConnWriteTime && SM_CONN_CYCLE == ConnCycle &&
              SM_CONN_ORG == ConnOrg && SM_CONN_ALEN == ConnAddressLength);
static_assert(KV_I2C_PIN7_WP == I2CPin7WriteProtect &&
              KV_I2C_PIN7_PROGRAMMING == I2CPin7ProgrammingTime && KV_I2C_PIN7_NONE == I2CPin7None);

namespace {

TFirmwareHardware HardwareOf(TFirmwareContext& fw) {
  TFirmwareHardware hw{fw.Pins, &fw.Clock, &fw.Config, &fw.SerialLink, fw.FirmwareVersion,
                       fw.LoadedModule};
  hw.Ram = fw.Ram;
  return hw;
}

} // namespace

std::uint8_t TSerialMemFirmware::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                         std::uint8_t* reply) {
  const TFirmwareHardware hw = HardwareOf(fw);
  TFirmwareScope scope(hw);
  const std::uint8_t status = kv_sermem_command(request, reply);
  // Connects carry no count.
  if (status == StatusOk && request[0] != 0x01) ReplyFault.Apply(reply);
  return status;
}

void TSerialMemFirmware::Restart(TFirmwareContext& fw) {
  const TFirmwareHardware hw = HardwareOf(fw);
  TFirmwareScope scope(hw);
  kv_sermem_init();
}
