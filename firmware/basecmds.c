/* The base commands: pins, supply, Vpp, the pin check, the serial-link
 * settings and the identification. Plain C on the hardware layer, so the
 * module and the virtual module run this same code. */
#include "hal.h"

/* Supply and measurement settling before the pins are trusted. */
#define SUPPLY_SETTLE_US 1000u
#define MEASURE_SETTLE_US 2000u

static const KV_CODE uint8_t p1_codes[7] = {0, 15, 11, 9, 7, 3, 1};

#ifdef __SDCC
/* The 8051 stores little-endian, as the frames do. */
#define get16(p) (*(const __xdata uint16_t *)(p))
#define get32(p) (*(const __xdata uint32_t *)(p))
#define put32(p, v) (*(__xdata uint32_t *)(p) = (v))
#else
static uint16_t get16(kv_cframe p) {
  return (uint16_t)(p[0] | (p[1] << 8));
}

static uint32_t get32(kv_cframe p) {
  return (uint32_t)get16(p) | ((uint32_t)get16(p + 2) << 16);
}

static void put32(kv_frame p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
#endif

uint8_t kv_valid_p1_code(uint8_t code) {
  uint8_t i;
  for (i = 0; i < sizeof p1_codes; ++i)
    if (p1_codes[i] == code) return 1;
  return 0;
}

void kv_base_init(void) {
  hal_release_all();
  KV_LINK.WaitTime = 0;
  KV_LINK.HalfDivider32 = 0;
  KV_LINK.Divider = 0;
  KV_LINK.HalfDivider = 0;
  KV_LINK.Started = 0;
  KV_LINK.Alternate = 0;
}

static uint8_t set_pins(kv_cframe req, kv_frame rep) {
  uint8_t pin;
  /* a bad code or state changes nothing */
  if (!kv_valid_p1_code(req[8]) || req[15] > 1) return KV_STATUS_FRAME_ERROR;
  for (pin = KV_P2; pin <= KV_P8; ++pin)
    if (req[8 + pin] > KV_PIN_Z) return KV_STATUS_FRAME_ERROR;
  hal_set_vpp(req[8]);
  for (pin = KV_P2; pin <= KV_P8; ++pin)
    hal_set_pin(pin, req[8 + pin]);
  hal_set_vdd(req[15]);
  rep[8] = hal_read_levels();
  return KV_STATUS_OK;
}

static uint8_t serial_link(uint16_t command, kv_cframe req) {
  switch (command) {
  case KV_CMD_SET_WAIT_TIME:
    KV_LINK.WaitTime = get32(req + 3);
    return KV_STATUS_OK;
  case KV_CMD_SET_BIT_RATE:
    KV_LINK.HalfDivider32 = get32(req + 3);
    KV_LINK.Divider = get16(req + 8);
    KV_LINK.HalfDivider = get16(req + 10);
    return KV_STATUS_OK;
  case KV_CMD_START_SERIAL_LINK:
  case KV_CMD_START_SERIAL_LINK_ALT:
    KV_LINK.Started = 1;
    KV_LINK.Alternate = command == KV_CMD_START_SERIAL_LINK_ALT;
    return KV_STATUS_OK;
  default:
    return KV_STATUS_FRAME_ERROR;
  }
}

uint8_t kv_base_command(kv_cframe req, kv_frame rep) {
  const uint16_t command = get16(req);
  switch (command) {
  case KV_CMD_RELEASE_PINS:
    /* the supply too: a tool that only releases never leaves a target powered */
    hal_release_all();
    return KV_STATUS_OK;
  case KV_CMD_POWER_ON:
    hal_set_vdd(1);
    hal_delay_us(SUPPLY_SETTLE_US);
    return KV_STATUS_OK;
  case KV_CMD_POWER_OFF:
    hal_set_vdd(0);
    return KV_STATUS_OK;
  case KV_CMD_CHECK_PINS:
    hal_delay_us(MEASURE_SETTLE_US);
    return kv_check_pins(req, rep);
  case KV_CMD_SET_PINS:
    return set_pins(req, rep);
  case KV_CMD_READ_PIN_LEVELS:
    /* the parameter selects nothing on this board */
    rep[8] = hal_read_levels();
    return KV_STATUS_OK;
  case KV_CMD_VERSION:
    put32(rep + 8, hal_firmware_version());
    rep[12] = hal_loaded_module();
    return KV_STATUS_OK;
  case KV_CMD_IDENTIFY:
    hal_read_id(rep + 8);
    return KV_STATUS_OK;
  default:
    if ((command >> 8) == KV_GROUP_SERIAL_LINK) return serial_link(command, req);
    return KV_STATUS_FRAME_ERROR;
  }
}
