/* The Microwire memories (group 0x80): CLK P2, DO P3, ORG (93S: PE) P4,
 * DI P6, CS P7, WP (93S: PRE) P8. The part samples DI on the rising CLK edge
 * and shows its data on DO after it; with CS high again after a programming
 * instruction DO reads low while the write cycle runs. Writes are enabled
 * (EWEN) for one command and disabled (EWDS) after it. */
#include "sermem.h"

#define CLK KV_P2
#define DO KV_P3
#define ORG KV_P4
#define DI KV_P6
#define CS KV_P7
#define PRE KV_P8
#define POLL_US 50u

#ifdef __SDCC
/* On the 8051 the clock and data pins are port operations, and the delays
 * leave out the loop's own time (measured in s51, tests/sim/s51_test.cpp). */
#define MW_LOOP_US 4u
#define half() hal_delay_us(SM.HalfDelay)
#else
#define MW_LOOP_US 0u
#define half() hal_delay_us(SM.Half)
#endif
#define clk_high() SM_PIN_HIGH(CLK)
#define clk_low() SM_PIN_LOW(CLK)
#define do_level() SM_PIN_GET(DO)
#define di_set(bit) SM_PIN_SET(DI, bit)

static void mw_deselect(void) {
  hal_set_pin(CS, KV_PIN_LOW);
  half(); /* CS low time between instructions */
}

static void mw_bits(uint32_t value, uint8_t bits) {
  while (bits--) {
    di_set((value >> bits) & 1u);
    half();
    clk_high();
    half();
    clk_low();
  }
  hal_set_pin(DI, KV_PIN_LOW);
}

static uint8_t mw_in_byte(void) {
  uint8_t i, value = 0;
  for (i = 0; i < 8; ++i) {
    half();
    clk_high();
    half();
    value = (uint8_t)((value << 1) | do_level());
    clk_low();
  }
  return value;
}

/* CS up, start bit, opcode, the address field and data bits; CS stays high. */
static void mw_instruction(uint8_t opcode, uint32_t field, uint8_t dataBits, uint16_t data) {
  hal_set_pin(CS, KV_PIN_HIGH);
  mw_bits(4u | opcode, 3);
  mw_bits(field, SM.AddressBits);
  if (dataBits) mw_bits(data, dataBits);
}

/* The special instructions: opcode 00 and the two top address bits. */
static void mw_special(uint8_t top) {
  mw_instruction(0, (uint32_t)top << (SM.AddressBits - 2), 0, 0);
  mw_deselect();
}

/* CS low starts programming; with CS high again DO shows ready. */
static uint8_t mw_finish(uint16_t limitMs) {
  uint32_t left = (uint32_t)(limitMs ? limitMs : 1u) * 1000u;
  mw_deselect();
  hal_set_pin(CS, KV_PIN_HIGH);
  while (!hal_get_pin(DO)) {
    if (left == 0) {
      mw_deselect();
      return 0;
    }
    hal_delay_us(POLL_US);
    left = left > POLL_US ? left - POLL_US : 0;
  }
  mw_deselect();
  return 1;
}

#define EWDS 0u
#define WRAL 1u
#define ERAL 2u
#define EWEN 3u

static void mw_read(uint32_t address, uint8_t count, kv_frame out) {
  uint8_t i;
  mw_instruction(2, address, 0, 0);
  for (i = 0; i < count; ++i)
    out[i] = mw_in_byte();
  mw_deselect();
}

static uint8_t mw_write(uint32_t address, uint8_t count, kv_cframe data, kv_frame rep) {
  const uint8_t width = SM.Org == 16 ? 2 : 1;
  uint8_t i, status = KV_STATUS_OK;
  uint16_t value;
  KV_XDATA uint8_t old[2];
  mw_special(EWEN);
  for (i = 0; i < count; i += width, ++address) {
    value = data[i];
    if (width == 2) {
      /* a lone high byte keeps the word's low byte */
      if (i + 1u < count) {
        value = (uint16_t)((value << 8) | data[i + 1]);
      } else {
        mw_read(address, 2, old);
        value = (uint16_t)((value << 8) | old[1]);
      }
    }
    mw_instruction(1, address, (uint8_t)(8u * width), value);
    if (!mw_finish(SM.WriteMs)) {
      status = SM_STATUS_NOT_RESPONDING;
      break;
    }
    rep[SM_COUNT] = (uint8_t)(i + width < count ? i + width : count);
  }
  mw_special(EWDS);
  return status;
}

static uint8_t mw_connect(kv_cframe req, kv_frame rep) {
  uint8_t status;
  sm_connect_params(req, MW_LOOP_US);
  hal_set_pin(CLK, KV_PIN_LOW);
  hal_set_pin(DO, KV_PIN_Z);
  hal_set_pin(ORG, SM.Org == 16 ? KV_PIN_HIGH : KV_PIN_LOW);
  hal_set_pin(DI, KV_PIN_LOW);
  hal_set_pin(CS, KV_PIN_LOW);
  hal_set_pin(PRE, KV_PIN_HIGH); /* WP: writes allowed */
  hal_set_vdd(1);
  sm_delay_ms(SM.SetupMs);
  status = kv_check_pins(req, rep);
  if (status != KV_STATUS_OK) return status;
  if (hal_get_pin(ORG) != (SM.Org == 16)) return SM_STATUS_ORG;
  if (!hal_get_pin(PRE)) return SM_STATUS_WP_HIGH;
  SM.Connected = KV_GROUP_MW;
  return KV_STATUS_OK;
}

/* The 93S parts: PE must hold high, PRE must follow what is driven. */
static uint8_t mw_connect_protect(kv_cframe req, kv_frame rep) {
  uint8_t status, preHigh;
  status = kv_check_pins(req, rep);
  if (status != KV_STATUS_OK) return status;
  if (!hal_get_pin(ORG)) return SM_STATUS_PE;
  hal_set_pin(PRE, KV_PIN_HIGH);
  preHigh = hal_get_pin(PRE);
  hal_set_pin(PRE, KV_PIN_LOW);
  if (!preHigh || hal_get_pin(PRE)) return SM_STATUS_PRE;
  return KV_STATUS_OK;
}

uint8_t kv_mw_command(uint16_t command, kv_cframe req, kv_frame rep) {
  uint8_t count, ok;
  uint32_t address;
  if (command == KV_MW_CONNECT) return mw_connect(req, rep);
  if (SM.Connected != KV_GROUP_MW || !hal_vdd_on()) return KV_STATUS_POWER;
  if (command == KV_MW_CONNECT_PROTECT) return mw_connect_protect(req, rep);
  address = sm_get32(req + SM_ADDRESS);
  count = req[SM_COUNT];
  switch (command) {
  case KV_MW_READ:
  case KV_MW_77_READ:
  case KV_MW_29_READ:
    if (count == 0 || count > SM_MAX_DATA) return KV_STATUS_FRAME_ERROR;
    mw_read(address, count, rep + SM_DATA);
    rep[SM_COUNT] = count;
    return KV_STATUS_OK;
  case KV_MW_WRITE:
  case KV_MW_77_WRITE:
  case KV_MW_29_WRITE:
    if (count == 0 || count > SM_MAX_DATA) return KV_STATUS_FRAME_ERROR;
    return mw_write(address, count, req + SM_DATA, rep);
  case KV_MW_ERASE_ALL:
    mw_special(EWEN);
    mw_instruction(0, (uint32_t)ERAL << (SM.AddressBits - 2), 0, 0);
    /* the parameter is the erase time allowed, never less than a write's */
    ok = mw_finish(address > SM.WriteMs ? (uint16_t)address : SM.WriteMs);
    mw_special(EWDS);
    return ok ? KV_STATUS_OK : SM_STATUS_NOT_RESPONDING;
  case KV_MW_CLEAR_PROTECT:
  case KV_MW_WRITE_PROTECT:
    mw_special(EWEN);
    hal_set_pin(PRE, KV_PIN_HIGH);
    mw_special(EWEN); /* PREN */
    if (command == KV_MW_CLEAR_PROTECT)
      mw_instruction(3, ((uint32_t)1 << SM.AddressBits) - 1u, 0, 0); /* PRCLEAR */
    else
      mw_instruction(1, req[SM_DATA], 0, 0); /* PRWRITE */
    ok = mw_finish(SM.WriteMs);
    hal_set_pin(PRE, KV_PIN_LOW);
    mw_special(EWDS);
    return ok ? KV_STATUS_OK : SM_STATUS_NOT_RESPONDING;
  case KV_MW_READ_PROTECT:
    hal_set_pin(PRE, KV_PIN_HIGH);
    mw_instruction(2, 0, 0, 0); /* PRREAD */
    mw_in_byte();
    rep[SM_DATA] = mw_in_byte();
    mw_deselect();
    hal_set_pin(PRE, KV_PIN_LOW);
    return KV_STATUS_OK;
  default:
    return KV_STATUS_FRAME_ERROR;
  }
}
