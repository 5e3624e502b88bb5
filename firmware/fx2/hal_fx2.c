/* The hardware layer on our reference board (board.h): pins, the SPI ADC,
 * delays counted in CPU cycles at 48 MHz, the identification block. */
#include "../board.h"
#include "../hal.h"
#include "fx2.h"
#include "fx2regs.h"

static const __code uint8_t data_bits[6] = BOARD_DATA_BITS;
static const __code uint8_t dir_on_a[6] = BOARD_DIR_ON_PORT_A;
static const __code uint8_t dir_bits[6] = BOARD_DIR_BITS;
static const __code uint8_t level_bits[6] = {0x20, 0x80, 0x01, 0x10, 0x40, 0x02};

#ifndef KV_MODULE
static __xdata uint8_t id_block[8];

struct kv_link KV_XDATA *hal_link(void) {
  return &kv_link_settings;
}
#endif

/* --- delays (hal_delay_us in delay.c) --- */

void fx2_delay_ms(uint16_t ms) {
  while (ms--)
    hal_delay_us(1000);
}

/* --- pins --- */

static void direction(uint8_t i, uint8_t drive) {
  if (dir_on_a[i]) {
    if (drive) IOA |= dir_bits[i];
    else IOA &= (uint8_t)~dir_bits[i];
  } else {
    if (drive) IOD |= dir_bits[i];
    else IOD &= (uint8_t)~dir_bits[i];
  }
}

void hal_set_pin(uint8_t pin, uint8_t state) {
  const uint8_t i = pin - KV_P2;
  uint8_t bit;
  if (i >= 6) return;
  bit = data_bits[i];
  if (state == KV_PIN_Z) {
    /* stop driving first, then turn the translator to read */
    BOARD_DATA_OE &= (uint8_t)~bit;
    BOARD_DATA_PORT |= bit;
    direction(i, 0);
    return;
  }
  if (state == KV_PIN_HIGH) BOARD_DATA_PORT |= bit;
  else BOARD_DATA_PORT &= (uint8_t)~bit;
  direction(i, 1);
  BOARD_DATA_OE |= bit;
}

uint8_t hal_get_pin(uint8_t pin) {
  return (BOARD_DATA_PORT & data_bits[(uint8_t)(pin - KV_P2)]) != 0;
}

uint8_t hal_read_levels(void) {
  const uint8_t in = BOARD_DATA_PORT;
  uint8_t levels = 0, i;
  for (i = 0; i < 6; ++i)
    if (in & data_bits[i]) levels |= level_bits[i];
  return levels;
}

void hal_set_vpp(uint8_t code) {
  BOARD_VPP_PORT = (BOARD_VPP_PORT & (uint8_t)~BOARD_VPP_MASK) | (code & BOARD_VPP_MASK);
}

uint8_t hal_vpp_code(void) {
  return BOARD_VPP_PORT & BOARD_VPP_MASK;
}

void hal_set_vdd(uint8_t on) {
  if (on) BOARD_VDD_PORT |= BOARD_VDD_BIT;
  else BOARD_VDD_PORT &= (uint8_t)~BOARD_VDD_BIT;
}

uint8_t hal_vdd_on(void) {
  return (BOARD_VDD_PORT & BOARD_VDD_BIT) != 0;
}

void hal_release_all(void) {
  uint8_t pin;
  hal_set_vpp(0);
  hal_set_vdd(0);
  for (pin = KV_P2; pin <= KV_P8; ++pin)
    hal_set_pin(pin, KV_PIN_Z);
}

/* --- the ADC: MCP3208, SPI mode 0, bit-banged --- */

static uint8_t spi_byte(uint8_t out) {
  uint8_t i, in = 0;
  for (i = 0; i < 8; ++i) {
    if (out & 0x80) IOA |= BOARD_ADC_DIN;
    else IOA &= (uint8_t)~BOARD_ADC_DIN;
    out <<= 1;
    IOA |= BOARD_ADC_SCK;
    in <<= 1;
    if (IOA & BOARD_ADC_DOUT) in |= 1;
    IOA &= (uint8_t)~BOARD_ADC_SCK;
  }
  return in;
}

uint16_t hal_measure(uint8_t pin) {
  uint16_t code;
  uint32_t counts;
  IOA &= (uint8_t)~BOARD_ADC_CS;
  spi_byte(0x06 | (pin >> 2)); /* start, single-ended, D2 */
  code = (uint16_t)(spi_byte((uint8_t)(pin << 6)) & 0x0F) << 8;
  code |= spi_byte(0);
  IOA |= BOARD_ADC_CS;
  counts = (uint32_t)code * (pin == KV_P1 ? BOARD_ADC_K_P1 : BOARD_ADC_K_PIN);
  return (uint16_t)((counts + 0x8000ul) >> 16);
}

#ifndef KV_MODULE /* the base firmware's alone */
/* --- identity --- */

void hal_read_id(kv_frame out8) {
  uint8_t i;
  for (i = 0; i < 8; ++i)
    out8[i] = id_block[i];
}

uint32_t hal_firmware_version(void) {
  return *(const __code uint32_t *)(KV_HEADER_AT + 8);
}

uint8_t hal_loaded_module(void) {
  const __code uint8_t *h = (const __code uint8_t *)KV_MODULE_AT;
  if (h[0] != 'K' || h[1] != 'V' || h[2] != 'F' || h[3] != 'W' || h[4] != 1) return 0;
  return h[5];
}

void fx2_board_init(void) {
  /* idle before the outputs are enabled: Vpp, supply off, CS high, DOUT
   * and the data pins latched high (inputs) */
  IOD = BOARD_LED_BIT;
  OED = BOARD_OED_INIT;
  IOA = BOARD_ADC_CS | BOARD_ADC_DOUT;
  OEA = BOARD_OEA_INIT;
  IOB = 0xFF;
  OEB = 0;
  if (!fx2_eeprom_read(BOARD_ID_OFFSET, id_block, sizeof id_block)) {
    uint8_t i;
    for (i = 0; i < sizeof id_block; ++i)
      id_block[i] = 0xFF;
  }
}
#endif
