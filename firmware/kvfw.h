/* The firmware's portable part: command words, frame layout, status bytes,
 * the serial-link settings and the command handlers. The same files build
 * with SDCC for the module's FX2 and with the host compiler into the virtual
 * module (src/sim); the difference is only the hardware layer (hal.h). */
#ifndef KV_FW_H
#define KV_FW_H

#include <stdint.h>

#ifdef __SDCC
#define KV_XDATA __xdata
#define KV_CODE __code
#else
#define KV_XDATA
#define KV_CODE
#endif

/* A command frame: 64 bytes on endpoint 0x01, the reply 64 bytes on 0x81. */
typedef KV_XDATA uint8_t *kv_frame;
typedef const KV_XDATA uint8_t *kv_cframe;
#define KV_FRAME_SIZE 64

/* Base command words: group 0x00 pins, 0x30 serial link, 0x40 identity. */
#define KV_CMD_RELEASE_PINS 0x0000u
#define KV_CMD_POWER_ON 0x0001u
#define KV_CMD_POWER_OFF 0x0002u
#define KV_CMD_CHECK_PINS 0x0004u
#define KV_CMD_SET_PINS 0x0006u
#define KV_CMD_READ_PIN_LEVELS 0x0008u
#define KV_CMD_SET_WAIT_TIME 0x3004u
#define KV_CMD_START_SERIAL_LINK 0x3005u
#define KV_CMD_START_SERIAL_LINK_ALT 0x3006u
#define KV_CMD_SET_BIT_RATE 0x3007u
#define KV_CMD_VERSION 0x4001u
#define KV_CMD_IDENTIFY 0x4002u

#define KV_GROUP_PINS 0x00u
#define KV_GROUP_SERIAL_LINK 0x30u
#define KV_GROUP_IDENTITY 0x40u

/* Reply byte 2. */
#define KV_STATUS_OK 0u
#define KV_STATUS_FRAME_ERROR 2u
#define KV_STATUS_POWER 5u /* Vdd/Vcc or a logic pin out of range */
#define KV_STATUS_VPP 6u   /* Vpp out of range */

/* Pins in the order of the check and result blocks (P5 is ground). */
#define KV_P1 0u
#define KV_P2 1u
#define KV_P3 2u
#define KV_P4 3u
#define KV_P6 4u
#define KV_P7 5u
#define KV_P8 6u
#define KV_P9 7u
#define KV_PIN_COUNT 8u

/* Logic pin states. */
#define KV_PIN_LOW 0u
#define KV_PIN_HIGH 1u
#define KV_PIN_Z 2u

/* Check block (request) and result block (reply): entry i at 32 + 4i. */
#define KV_PIN_BLOCK 32u
#define KV_NO_STOP_FLAG 0x8000u
/* Voltages travel as counts of 62.0606 per volt; a pin reads high from
 * 1.65 V (102.4 counts) up. */
#define KV_HIGH_COUNTS 103u

/* Memory map of the module's RAM. */
#define KV_HEADER_AT 0x0080u       /* our image header in the base and boot firmware */
#define KV_MODULE_AT 0x1000u       /* protocol module: header, group list, entry */
#define KV_MODULE_GROUPS_AT 0x1014u /* count byte, then the groups (at most 16) */
#define KV_MODULE_ENTRY_AT 0x1040u /* uint8_t entry(void): request in EP1OUT, reply in EP1IN */
#define KV_MODULE_MAX_GROUPS 16u
#define KV_DATA_AREA 0xE000u
#define KV_LINK_AT 0x3E00u          /* struct kv_link, for the protocol modules */
#define KV_IMAGE_HEADER_SIZE 20u

/* Serial-link settings (group 0x30), kept for the protocol modules that
 * talk to a target over a serial line. Field names follow the host's. */
struct kv_link {
  uint32_t WaitTime;      /* 0x3004 bytes 3..6 */
  uint32_t HalfDivider32; /* 0x3007 bytes 3..6 */
  uint16_t Divider;       /* 0x3007 bytes 8..9: bit period in 4 MHz ticks, less 5 */
  uint16_t HalfDivider;   /* 0x3007 bytes 10..11 */
  uint8_t Started;        /* 0x3005 or 0x3006 ran */
  uint8_t Alternate;      /* started with 0x3006 */
};

#ifdef __cplusplus
extern "C" {
#endif

/* Firmware start: every pin idle, the serial link forgotten. */
void kv_base_init(void);

/* One base command (groups 0x00, 0x30, 0x40). The reply arrives zeroed with
 * the command word echoed; returns the status byte. */
uint8_t kv_base_command(kv_cframe req, kv_frame rep);

/* The pin check: measures every pin, writes the result block and switches Vpp
 * and the supply off when a pin without the no-stop flag is out of its
 * window. Family modules run it before they talk to a target. */
uint8_t kv_check_pins(kv_cframe req, kv_frame rep);

uint8_t kv_valid_p1_code(uint8_t code);

/* True for the groups the base firmware answers itself. */
#define KV_IS_BASE_GROUP(g) ((g) == KV_GROUP_PINS || (g) == KV_GROUP_SERIAL_LINK || (g) == KV_GROUP_IDENTITY)

/* USB descriptors shared by the module and the virtual module. */
extern const KV_CODE uint8_t kv_device_descriptor[18];
extern const KV_CODE uint8_t kv_config_descriptor[48];

#ifdef __cplusplus
}
#endif

#endif
