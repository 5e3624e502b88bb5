/* What the serial-memory protocol modules (tmEEPROM and tmEEPROM_MIS) share:
 * the frame's address field, millisecond waits and a connect frame's
 * settings. */
#include "sermem.h"

uint32_t sm_get32(kv_cframe p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void sm_delay_ms(uint16_t ms) {
  while (ms--)
    hal_delay_us(1000);
}

void sm_connect_params(kv_cframe req, uint16_t loop_us) {
  SM.Connected = 0;
  SM.SetupMs = (uint16_t)(req[SM_CONN_SETUP] * 10u);
  SM.WriteMs = req[SM_CONN_WRITE];
  /* the connect gives the whole period in 2 us units */
  SM.Half = req[SM_CONN_CYCLE] ? req[SM_CONN_CYCLE] : 1u;
  SM.HalfDelay = (uint16_t)(SM.Half > loop_us ? SM.Half - loop_us : 0);
  SM.Org = req[SM_CONN_ORG];
  SM.AddressBits = req[SM_CONN_ALEN];
  SM.Slave = req[SM_CONN_13];
  SM.Pin7 = req[SM_CONN_14];
}

void kv_sermem_init(void) {
  SM.Connected = 0;
  SM.PageOpen = 0;
  SM.Magic = KV_SERMEM_MAGIC;
}
