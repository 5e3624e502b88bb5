/* The boot EEPROM on the FX2's I2C controller: 24LC64, two address bytes,
 * 32-byte write pages. Every wait is bounded, so a missing or stuck EEPROM
 * fails the request instead of hanging the firmware. */
#include "../board.h"
#include "../hal.h"
#include "fx2.h"
#include "fx2regs.h"

#define I2C_WRITE ((uint8_t)(2u * BOARD_EEPROM_I2C))
#define I2C_READ ((uint8_t)(2u * BOARD_EEPROM_I2C + 1u))
#define PAGE 32u

static uint8_t wait_done(void) {
  uint16_t n = 5000;
  while (!(I2CS & bmI2CDONE))
    if (--n == 0) return 0;
  return (I2CS & bmI2CBERR) == 0;
}

static uint8_t send(uint8_t b) {
  I2DAT = b;
  return wait_done() && (I2CS & bmI2CACK);
}

static void stop(void) {
  uint16_t n = 5000;
  I2CS |= bmI2CSTOP;
  while ((I2CS & bmI2CSTOP) && --n)
    ;
}

static uint8_t start(uint8_t address) {
  I2CS |= bmI2CSTART;
  if (send(address)) return 1;
  stop();
  return 0;
}

static uint8_t address(uint16_t at) {
  if (!start(I2C_WRITE)) return 0;
  if (send((uint8_t)(at >> 8)) && send((uint8_t)at)) return 1;
  stop();
  return 0;
}

uint8_t fx2_eeprom_read(uint16_t at, __xdata uint8_t *dst, uint8_t n) {
  uint8_t i;
  if (n == 0) return 1;
  if (!address(at) || !start(I2C_READ)) return 0;
  if (n == 1) I2CS |= bmI2CLASTRD;
  (void)I2DAT; /* starts the first byte */
  for (i = 0; i < n; ++i) {
    if (!wait_done()) {
      stop();
      return 0;
    }
    if (i + 2 == n) I2CS |= bmI2CLASTRD;
    if (i + 1 == n) I2CS |= bmI2CSTOP;
    dst[i] = I2DAT;
  }
  return 1;
}

#ifdef KV_BOOT
/* Only the boot firmware writes the boot EEPROM. */
uint8_t fx2_eeprom_write(uint16_t at, const __xdata uint8_t *src, uint8_t n) {
  while (n) {
    uint8_t chunk = PAGE - (uint8_t)(at & (PAGE - 1)), i, tries;
    if (chunk > n) chunk = n;
    if (!address(at)) return 0;
    for (i = 0; i < chunk; ++i)
      if (!send(src[i])) {
        stop();
        return 0;
      }
    stop();
    /* the write cycle (5 ms at most): the EEPROM acknowledges again when done */
    for (tries = 0; tries < 50; ++tries) {
      I2CS |= bmI2CSTART;
      if (send(I2C_WRITE)) break;
      stop();
      hal_delay_us(200);
    }
    stop();
    if (tries == 50) return 0;
    at += chunk;
    src += chunk;
    n -= chunk;
  }
  return 1;
}
#endif
