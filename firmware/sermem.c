/* The serial-memory protocol module (tmEEPROM): the dispatch to its groups;
 * what they share with tmEEPROM_MIS is in smcommon.c. */
#include "sermem.h"

uint8_t kv_sermem_command(kv_cframe req, kv_frame rep) {
  const uint16_t command = (uint16_t)(req[0] | (req[1] << 8));
  if (SM.Magic != KV_SERMEM_MAGIC) kv_sermem_init();
  switch (req[1]) {
  case KV_GROUP_I2C:
    return kv_i2c_command(command, req, rep);
  case KV_GROUP_SPI:
    return kv_spi_command(command, req, rep);
  case KV_GROUP_MW:
    return kv_mw_command(command, req, rep);
  default:
    return KV_STATUS_FRAME_ERROR;
  }
}
