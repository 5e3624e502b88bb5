/* The hardware layer under the portable firmware. On the module it drives
 * the board (board.h, fx2/hal_fx2.c); in the virtual module it is the virtual
 * pin model, clock and configuration (src/sim/firmwarehal.cpp). */
#ifndef KV_HAL_H
#define KV_HAL_H

#include "kvfw.h"

#ifdef __cplusplus
extern "C" {
#endif

void hal_release_all(void);                  /* Vpp and supply off, logic pins Z */
void hal_set_vpp(uint8_t code);              /* P1 code, already checked */
uint8_t hal_vpp_code(void);                  /* what P1 is set to */
void hal_set_vdd(uint8_t on);                /* P9 */
uint8_t hal_vdd_on(void);
void hal_set_pin(uint8_t pin, uint8_t state); /* KV_P2..KV_P8, KV_PIN_LOW/HIGH/Z */
uint8_t hal_read_levels(void);               /* logic level byte */
uint8_t hal_get_pin(uint8_t pin);            /* one logic pin's level: 1 high */
uint16_t hal_measure(uint8_t pin);           /* counts (62.0606 per volt), KV_P1..KV_P9 */
void hal_delay_us(uint16_t us);
void hal_read_id(kv_frame out8);             /* pod id (4 bytes) and serial (4 bytes) */
uint32_t hal_firmware_version(void);
uint8_t hal_loaded_module(void);             /* TModule of the protocol module, 0 for none */
struct kv_link KV_XDATA *hal_link(void);

/* The serial-link settings: a fixed place in the module's RAM for the
 * protocol modules; the virtual module's own copy on the host. */
#ifdef __SDCC
__xdata __at(KV_LINK_AT) struct kv_link kv_link_settings;
#define KV_LINK kv_link_settings
#else
#define KV_LINK (*hal_link())
#endif

#ifdef __cplusplus
}
#endif

#endif
