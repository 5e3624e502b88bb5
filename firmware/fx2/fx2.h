/* What the FX2 side of our firmware shares between its units. SDCC only. */
#ifndef KV_FX2_H
#define KV_FX2_H

#include <stdint.h>

/* Register writes that the FX2 needs some cycles to take in. */
#define SYNCDELAY __asm__("nop\n\tnop\n\tnop\n\tnop")

void fx2_board_init(void);
void fx2_delay_ms(uint16_t ms);

/* The boot EEPROM (board.h); false when it does not answer. */
uint8_t fx2_eeprom_read(uint16_t at, __xdata uint8_t *dst, uint8_t n);
uint8_t fx2_eeprom_write(uint16_t at, const __xdata uint8_t *src, uint8_t n);

/* Our image header, filled in by the image generator. */
#define KV_IMAGE_HEADER ((const __code uint8_t *)KV_HEADER_AT)

#endif
