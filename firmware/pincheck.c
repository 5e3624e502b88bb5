/* The pin check, on its own so that the protocol modules link it without
 * the base commands. */
#include "hal.h"

static const KV_CODE uint8_t level_bits[KV_PIN_COUNT] = {0, 0x20, 0x80, 0x01, 0x10, 0x40, 0x02, 0};

#ifdef __SDCC
#define get16(p) (*(const __xdata uint16_t *)(p))
#else
static uint16_t get16(kv_cframe p) {
  return (uint16_t)(p[0] | (p[1] << 8));
}
#endif

uint8_t kv_check_pins(kv_cframe req, kv_frame rep) {
  uint8_t status = KV_STATUS_OK;
  const uint8_t levels = hal_read_levels();
  const uint8_t vppOn = hal_vpp_code() != 0;
  const uint8_t vddOn = hal_vdd_on();
  uint8_t pin, at, check, high;
  uint16_t low, top, counts;
  for (pin = 0, at = KV_PIN_BLOCK; pin < KV_PIN_COUNT; ++pin, at += 4) {
    low = get16(req + at);
    top = get16(req + at + 2);
    counts = hal_measure(pin);
    if (pin == KV_P1 || pin == KV_P9) {
      high = counts >= KV_HIGH_COUNTS;
      if (!(pin == KV_P1 ? vppOn : vddOn))
        check = 0;
      else
        check = (counts >= (low & 0x7FFF) && counts <= top) ? 1 : 2;
    } else {
      high = (levels & level_bits[pin]) != 0;
      /* a logic pin is bad while it sits in the undefined zone */
      check = (counts <= (low & 0x7FFF) || counts >= top) ? 1 : 2;
    }
    rep[at] = (uint8_t)counts;
    rep[at + 1] = (uint8_t)(counts >> 8);
    rep[at + 2] = high;
    rep[at + 3] = check;

    /* P9 never stops for the flag; P9 wins over P1, P1 over a logic pin */
    if (check == 2 && (pin == KV_P9 || !(low & KV_NO_STOP_FLAG))) {
      if (pin == KV_P9)
        status = KV_STATUS_POWER;
      else if (pin == KV_P1 && status != KV_STATUS_POWER)
        status = KV_STATUS_VPP;
      else if (status == KV_STATUS_OK)
        status = KV_STATUS_POWER;
    }
  }
  if (status != KV_STATUS_OK) {
    /* protect the target */
    hal_set_vpp(0);
    hal_set_vdd(0);
  }
  return status;
}

