/* Our reference board: an FX2LP (CY7C68013A-56, 16 KB RAM, 24 MHz crystal,
 * CPU at 48 MHz) and its target connector. Porting to another board changes
 * this header only. The table in README.md shows the same in one place.
 *
 *  P1 (Vpp)   MC34063A boost from the USB 5 V; its own oscillator is the PWM.
 *             The feedback divider has three resistors switched in by
 *             PD1..PD3 and the converter is enabled (and P1 connected) by
 *             PD0, so the host's P1 code goes straight to PD3..PD0:
 *             15 = 8 V ... 1 = 13 V, 0 = off. The ADC reads P1 back.
 *  P2..P8     one 74LVC1T45 per pin (B side on the target rail): data on
 *             PB0..PB5, direction on PA4..PA7, PD5, PD6 (1 = drive the pin).
 *             High impedance: FX2 output off, translator turned to read.
 *             10 k pull-ups to P9 on P2 and P6.
 *  P9 (Vdd)   TPS2051B switch (PD4, high = on) from 5 V, or from the 3.3 V
 *             regulator with jumper J1 open.
 *  ADC        MCP3208 (12 bit, 8 channels, 4.096 V reference MCP1541) on a
 *             bit-banged SPI: CS PA0, SCK PA1, DIN PA2, DOUT PA3. Channel n
 *             reads pin n of the block order through a divider: 47k/10k for
 *             P1, 10k/10k for the others.
 *  EEPROM     24LC64 at I2C address 0x51 (the FX2 boots from it); our
 *             identification block in its last 16 bytes.
 *  LED        PD7, high = on (lit while the firmware runs).
 */
#ifndef KV_BOARD_H
#define KV_BOARD_H

/* Port bits (FX2 SFR names: IOA/IOB/IOD and their OEx). */
#define BOARD_VPP_PORT IOD
#define BOARD_VPP_MASK 0x0F /* PD3..PD0 = the P1 code */
#define BOARD_VDD_PORT IOD
#define BOARD_VDD_BIT 0x10  /* PD4 */
#define BOARD_LED_BIT 0x80  /* PD7 */
#define BOARD_OED_INIT 0xFF /* PD7..PD0 outputs (PD5, PD6: directions) */

/* Logic pins in block order P2, P3, P4, P6, P7, P8: data bits on port B. */
#define BOARD_DATA_PORT IOB
#define BOARD_DATA_OE OEB
#define BOARD_DATA_BITS {0x01, 0x02, 0x04, 0x08, 0x10, 0x20}
/* Direction bits: port A for P2..P6, port D for P7 and P8. */
#define BOARD_DIR_ON_PORT_A {1, 1, 1, 1, 0, 0}
#define BOARD_DIR_BITS {0x10, 0x20, 0x40, 0x80, 0x20, 0x40}

/* SPI ADC on port A. */
#define BOARD_ADC_CS 0x01
#define BOARD_ADC_SCK 0x02
#define BOARD_ADC_DIN 0x04
#define BOARD_ADC_DOUT 0x08
#define BOARD_OEA_INIT 0xF7 /* all outputs but DOUT */
/* ADC code to counts (62.0606 per volt), as code * K / 65536:
 * 4.096 V / 4096 * 5.7 * 62.0606 for P1 and * 2 * 62.0606 for the others. */
#define BOARD_ADC_K_P1 23183ul
#define BOARD_ADC_K_PIN 8134ul

/* Boot EEPROM and where the identification lives in it. */
#define BOARD_EEPROM_I2C 0x51
#define BOARD_EEPROM_SIZE 8192u
#define BOARD_ID_OFFSET 0x1FF0u

#endif
