#include "sim/sermemfirmware.h"

#include "../../firmware/mismem.h"
#include "../../firmware/sermem.h"
#include "link/protocol/i2ccmds.h"
#include "link/protocol/mismemcmds.h"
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

static_assert(KV_GROUP_CAT64 == MisGroupCat64 && KV_GROUP_TC89 == MisGroupTC89 &&
              KV_GROUP_M6M == MisGroupM6M && KV_GROUP_CXK == MisGroupCXK &&
              KV_GROUP_SDE == MisGroupSDE);
static_assert(KV_MIS_CONNECT == MisOpConnect && KV_MIS_READ == MisOpRead &&
              KV_MIS_WRITE == MisOpWrite && KV_MIS_CHIP_ERASE == MisOpChipErase);

namespace {

// The block commands, whose replies carry the count.
bool SerMemBlock(std::uint16_t command) {
  const std::uint8_t low = command & 0xFF;
  switch (command >> 8) {
  case KV_GROUP_I2C:
    return low >= 0x02 && low <= 0x07;
  case KV_GROUP_MW:
    return low == 0x02 || low == 0x03 || (low >= 0x0A && low <= 0x0D);
  case KV_GROUP_SPI:
    return low == 0x02 || low == 0x03 || low == 0x06 || low == 0x07 || low == 0x0B;
  default:
    return false;
  }
}

bool MisMemBlock(std::uint16_t command) {
  const std::uint8_t low = command & 0xFF;
  return low == KV_MIS_READ || low == KV_MIS_WRITE;
}

} // namespace

TSerialMemFirmware::TSerialMemFirmware() : TSerialMemFirmware(kv_sermem_command, SerMemBlock) {}

TSerialMemFirmware TSerialMemFirmware::MisMem() {
  return TSerialMemFirmware(kv_mismem_command, MisMemBlock);
}

std::uint8_t TSerialMemFirmware::Execute(TFirmwareContext& fw, const std::uint8_t* request,
                                         std::uint8_t* reply) {
  const TFirmwareHardware hw = FirmwareHardwareOf(fw);
  TFirmwareScope scope(hw);
  const std::uint8_t status = Entry(request, reply);
  if (status == StatusOk && Block(static_cast<std::uint16_t>(request[0] | request[1] << 8)))
    ReplyFault.Apply(reply);
  return status;
}

void TSerialMemFirmware::Restart(TFirmwareContext& fw) {
  const TFirmwareHardware hw = FirmwareHardwareOf(fw);
  TFirmwareScope scope(hw);
  kv_sermem_init();
}
