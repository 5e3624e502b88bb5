/* The logic pins as single port operations, for the protocol modules' bit
 * loops: the pin is a constant, so each macro compiles to two or three
 * instructions instead of a call of hal_set_pin. Same effect as hal_set_pin
 * (board.h: data on port B, direction on port A for P2..P6, port D for P7, P8). */
#ifndef KV_FASTPINS_H
#define KV_FASTPINS_H

#include "fx2regs.h"

/* The pin names expand to their numbers (KV_P2 is 1u ...): the port and
 * bit of each pin's direction by pasting. */
#define FX2_DIRPORT_1u IOA
#define FX2_DIRPORT_2u IOA
#define FX2_DIRPORT_3u IOA
#define FX2_DIRPORT_4u IOA
#define FX2_DIRPORT_5u IOD
#define FX2_DIRPORT_6u IOD
#define FX2_DIRBIT_1u 0x10u
#define FX2_DIRBIT_2u 0x20u
#define FX2_DIRBIT_3u 0x40u
#define FX2_DIRBIT_4u 0x80u
#define FX2_DIRBIT_5u 0x20u
#define FX2_DIRBIT_6u 0x40u
#define FX2_DATABIT_1u 0x01u
#define FX2_DATABIT_2u 0x02u
#define FX2_DATABIT_3u 0x04u
#define FX2_DATABIT_4u 0x08u
#define FX2_DATABIT_5u 0x10u
#define FX2_DATABIT_6u 0x20u

#define FX2_PIN_Z(pin) FX2_PIN_Z_(pin)
#define FX2_PIN_Z_(p)                                                                              \
  do {                                                                                             \
    OEB &= (uint8_t)~FX2_DATABIT_##p;                                                              \
    IOB |= FX2_DATABIT_##p;                                                                        \
    FX2_DIRPORT_##p &= (uint8_t)~FX2_DIRBIT_##p;                                                   \
  } while (0)
#define FX2_PIN_LOW(pin) FX2_PIN_LOW_(pin)
#define FX2_PIN_LOW_(p)                                                                            \
  do {                                                                                             \
    IOB &= (uint8_t)~FX2_DATABIT_##p;                                                              \
    FX2_DIRPORT_##p |= FX2_DIRBIT_##p;                                                             \
    OEB |= FX2_DATABIT_##p;                                                                        \
  } while (0)
#define FX2_PIN_HIGH(pin) FX2_PIN_HIGH_(pin)
#define FX2_PIN_HIGH_(p)                                                                           \
  do {                                                                                             \
    IOB |= FX2_DATABIT_##p;                                                                        \
    FX2_DIRPORT_##p |= FX2_DIRBIT_##p;                                                             \
    OEB |= FX2_DATABIT_##p;                                                                        \
  } while (0)
#define FX2_PIN_GET(pin) FX2_PIN_GET_(pin)
#define FX2_PIN_GET_(p) ((IOB & FX2_DATABIT_##p) ? 1u : 0u)

#endif
