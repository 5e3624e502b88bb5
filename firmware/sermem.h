/* The serial-memory protocol module (tmEEPROM): its command words, the frame
 * fields it reads, the settings a connect frame leaves for the block
 * commands, and the handlers of its groups. Portable C on the hardware layer,
 * like the base commands. */
#ifndef KV_SERMEM_H
#define KV_SERMEM_H

#include "hal.h"

/* The bit loops' pin operations, the pin a constant: single port operations
 * on the 8051 (fx2/fastpins.h), the hardware layer elsewhere. */
#ifdef __SDCC
#include "fx2/fastpins.h"
#define SM_PIN_HIGH(pin) FX2_PIN_HIGH(pin)
#define SM_PIN_LOW(pin) FX2_PIN_LOW(pin)
#define SM_PIN_Z(pin) FX2_PIN_Z(pin)
#define SM_PIN_GET(pin) FX2_PIN_GET(pin)
#else
#define SM_PIN_HIGH(pin) hal_set_pin(pin, KV_PIN_HIGH)
#define SM_PIN_LOW(pin) hal_set_pin(pin, KV_PIN_LOW)
#define SM_PIN_Z(pin) hal_set_pin(pin, KV_PIN_Z)
#define SM_PIN_GET(pin) hal_get_pin(pin)
#endif
#define SM_PIN_SET(pin, bit)                                                                       \
  do {                                                                                             \
    if (bit)                                                                                       \
      SM_PIN_HIGH(pin);                                                                            \
    else                                                                                           \
      SM_PIN_LOW(pin);                                                                             \
  } while (0)

/* Frame fields every serial-memory group shares. */
#define SM_ADDRESS 3u   /* block address, 4 bytes, least significant first */
#define SM_COUNT 7u     /* byte count; the reply's count done */
#define SM_DATA 8u
#define SM_MAX_DATA 56u
#define SM_CONN_SETUP 8u   /* power-up time, 10 ms units */
#define SM_CONN_WRITE 9u   /* write cycle, ms */
#define SM_CONN_CYCLE 10u  /* bus clock period, 2 us units */
#define SM_CONN_ORG 11u
#define SM_CONN_ALEN 12u
#define SM_CONN_13 13u
#define SM_CONN_14 14u

/* Group 0x70: the I2C memories. */
#define KV_GROUP_I2C 0x70u
#define KV_I2C_CONNECT 0x7001u
#define KV_I2C_READ 0x7002u
#define KV_I2C_WRITE 0x7003u
#define KV_I2C_READ_ADDRESS_BYTE 0x7004u
#define KV_I2C_WRITE_ADDRESS_BYTE 0x7005u
#define KV_I2C_WRITE_X24 0x7006u
#define KV_I2C_READ_X24 0x7007u
#define KV_I2C_PIN7_WP 0u
#define KV_I2C_PIN7_PROGRAMMING 1u
#define KV_I2C_PIN7_NONE 2u

/* Group 0x80: the Microwire memories. */
#define KV_GROUP_MW 0x80u
#define KV_MW_CONNECT 0x8001u
#define KV_MW_READ 0x8002u
#define KV_MW_WRITE 0x8003u
#define KV_MW_ERASE_ALL 0x8004u
#define KV_MW_CONNECT_PROTECT 0x8005u
#define KV_MW_CLEAR_PROTECT 0x8007u
#define KV_MW_WRITE_PROTECT 0x8008u
#define KV_MW_READ_PROTECT 0x8009u
#define KV_MW_77_READ 0x800Au
#define KV_MW_77_WRITE 0x800Bu
#define KV_MW_29_READ 0x800Cu
#define KV_MW_29_WRITE 0x800Du

/* Group 0x60: the SPI memories. */
#define KV_GROUP_SPI 0x60u
#define KV_SPI_CONNECT 0x6001u
#define KV_SPI_READ 0x6002u
#define KV_SPI_WRITE 0x6003u
#define KV_SPI_READ_STATUS 0x6004u
#define KV_SPI_WRITE_STATUS 0x6005u
#define KV_SPI_WRITE_COUNTER 0x6006u
#define KV_SPI_READ_COUNTER 0x6007u
#define KV_SPI_SERVICE_ERASE 0x6008u
#define KV_SPI_BULK_ERASE 0x600Au
#define KV_SPI_PAGE_PROGRAM 0x600Bu
#define KV_SPI_ARRAY_ERASE 0x600Cu
#define KV_SPI_SECTOR_ERASE 0x600Du
#define KV_SPI_PAGE_OPEN 0x600Eu

/* Statuses of the serial-memory groups. */
#define SM_STATUS_NOT_RESPONDING 1u
#define SM_STATUS_WP_HIGH 16u
#define SM_STATUS_NO_ACK 22u
#define SM_STATUS_BUS_BUSY 23u
#define SM_STATUS_HOLD 15u
#define SM_STATUS_ORG 20u
#define SM_STATUS_PRE 24u
#define SM_STATUS_PE 25u

/* What a connect frame leaves for the block commands of its group. */
struct kv_sermem {
  uint16_t Magic;    /* KV_SERMEM_MAGIC once initialised: RAM holds anything at load */
  uint16_t SetupMs;
  uint16_t Half;     /* half a bus clock period, us */
  uint16_t HalfDelay; /* what a bit loop waits of it on the 8051 */
  uint8_t WriteMs;
  uint8_t Org;
  uint8_t AddressBits;
  uint8_t Slave;
  uint8_t Pin7;
  uint8_t Connected; /* the group whose connect succeeded, 0 for none */
  uint8_t PageOpen;  /* an M25P page program waits for its next block, CS low */
  uint32_t PageNext; /* the address that block must start at */
};

#define KV_SERMEM_MAGIC 0x5EC7u

/* The module's variables, below the serial-link settings; its code ends
 * below them. */
#define KV_SERMEM_AT 0x3C00u

#ifdef __SDCC
__xdata __at(KV_SERMEM_AT) struct kv_sermem kv_sermem_state;
#define SM kv_sermem_state
#else
#ifdef __cplusplus
extern "C"
#endif
    struct kv_sermem *hal_sermem(void); /* the virtual module's own copy */
#define SM (*hal_sermem())
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The module starts: nothing connected (also run by the first frame after a
 * load, which finds no magic in the variables). */
void kv_sermem_init(void);
/* One frame of the module's groups; the reply arrives zeroed with the command
 * word echoed. Returns the status byte. */
uint8_t kv_sermem_command(kv_cframe req, kv_frame rep);

uint8_t kv_i2c_command(uint16_t command, kv_cframe req, kv_frame rep);
uint8_t kv_mw_command(uint16_t command, kv_cframe req, kv_frame rep);
uint8_t kv_spi_command(uint16_t command, kv_cframe req, kv_frame rep);
/* Ends an open page program unless this frame continues it: OK, or the
   status of a write cycle that did not finish. */
uint8_t kv_spi_page_end(uint16_t command, kv_cframe req);

/* Shared by the groups. */
uint32_t sm_get32(kv_cframe p);
void sm_delay_ms(uint16_t ms);
void sm_advance_page(uint8_t n); /* SM.PageNext += n */
/* Reads bytes 8..12 of a connect frame; a bit loop taking loop_us of each
   half period itself waits the rest (HalfDelay). */
void sm_connect_params(kv_cframe req, uint16_t loop_us);

#ifdef __cplusplus
}
#endif

#endif
