/* The serial-memory protocol module (tmEEPROM): the dispatch to its groups;
 * what they share with tmEEPROM_MIS is in smcommon.c. */
#include "sermem.h"

/* A leaf of its own: its 32-bit temporaries share the overlay, not the
 * callers' internal RAM. */
void sm_advance_page(uint8_t n) {
  SM.PageNext += n;
}

uint8_t kv_sermem_command(kv_cframe req, kv_frame rep) {
  const uint16_t command = (uint16_t)(req[0] | (req[1] << 8));
  uint8_t status;
  if (SM.Magic != KV_SERMEM_MAGIC) kv_sermem_init();
  status = kv_spi_page_end(command, req);
  if (status != KV_STATUS_OK) return status;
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
