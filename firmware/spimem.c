/* The SPI memories (group 0x60): 25xx EEPROMs, M25P flash, M35080. CLK P2,
 * DO P3, WP P4, DI P6, CS P7 (active low), HOLD P8; mode 0, most significant
 * bit first: DI is set while CLK is low, DO read just after CLK rises. Before
 * an instruction the module waits while WIP is set; after a write it polls
 * WIP up to the connect's write time. */
#include "sermem.h"

#define CLK KV_P2
#define DO KV_P3
#define WP KV_P4
#define DI KV_P6
#define CS KV_P7
#define HOLD KV_P8

#define OP_WRSR 0x01u
#define OP_WRITE 0x02u
#define OP_READ 0x03u
#define OP_WRDI 0x04u
#define OP_RDSR 0x05u
#define OP_WREN 0x06u
#define OP_WRINC 0x07u
#define OP_BULK_ERASE 0xC7u
#define OP_SECTOR_ERASE 0xD8u
/* The M35080's service erase: our part model's instruction for it. */
#define OP_SERVICE_ERASE 0x0Fu

#define POLL_US 100u
#define IDLE_LIMIT_MS 60000u
#define SECTOR_ERASE_MAX_MS 3000u
#define M35080_SIZE 0x400u
#define M35080_COUNTERS 32u

#ifdef __SDCC
/* On the 8051 the bit loop's pins are port operations; its own time is about
 * 7 us a half period with the delays (s51), 5.5 us without: the catalogue's
 * 1 and 2 us leave no delay to wait, so those run at about 11 us a clock. */
#define SPI_LOOP_US 7u
#define half()                                                                                     \
  do {                                                                                             \
    if (SM.HalfDelay) hal_delay_us(SM.HalfDelay);                                                  \
  } while (0)
#else
#define SPI_LOOP_US 0u
#define half() hal_delay_us(SM.Half)
#endif
#define clk_high() SM_PIN_HIGH(CLK)
#define clk_low() SM_PIN_LOW(CLK)
#define do_level() SM_PIN_GET(DO)
#define di_set(bit) SM_PIN_SET(DI, bit)

static uint8_t spi_byte(uint8_t out) {
  uint8_t i, in = 0, bit, di = 2;
  for (i = 0; i < 8; ++i) {
    /* DI changes only where the data does: a read clocks out zeros */
    bit = (uint8_t)(out >> 7);
    if (bit != di) {
      di = bit;
      di_set(bit);
    }
    out <<= 1;
    half();
    clk_high();
    in = (uint8_t)((in << 1) | do_level());
    half();
    clk_low();
  }
  return in;
}

static void spi_select(void) {
  hal_set_pin(CS, KV_PIN_LOW);
}

/* CS hold after the last clock, then CS high for at least as long. */
static void spi_deselect(void) {
  half();
  hal_set_pin(CS, KV_PIN_HIGH);
  half();
}

static void spi_simple(uint8_t opcode) {
  spi_select();
  spi_byte(opcode);
  spi_deselect();
}

static uint8_t spi_status(void) {
  uint8_t status;
  spi_select();
  spi_byte(OP_RDSR);
  status = spi_byte(0);
  spi_deselect();
  return status;
}

/* Polls WIP, often at first and then less, so a long erase costs few polls. */
static uint8_t spi_wait_idle(uint16_t limitMs) {
  const uint32_t limit = (uint32_t)(limitMs ? limitMs : 1u) * 1000u;
  const uint32_t poll = (uint32_t)SM.Half * 34u; /* 16 clocks and CS */
  uint32_t elapsed = 0, wait;
  for (;;) {
    if (!(spi_status() & 0x01)) return 1;
    elapsed += poll;
    if (elapsed >= limit) return 0;
    wait = elapsed / 8u > POLL_US ? elapsed / 8u : POLL_US;
    while (wait > 60000u) {
      hal_delay_us(60000u);
      wait -= 60000u;
    }
    hal_delay_us((uint16_t)wait);
    elapsed += wait;
  }
}

static uint8_t address_bytes(void) {
  if (SM.AddressBits > 16) return 3;
  return SM.AddressBits > 8 ? 2 : 1;
}

/* CS low, the opcode (A8 in bit 3 with one address byte) and the address. */
static void spi_header(uint8_t opcode, uint32_t address) {
  uint8_t n = address_bytes();
  if (n == 1) opcode |= (uint8_t)(((address >> 8) & 1u) << 3);
  spi_select();
  spi_byte(opcode);
  while (n--)
    spi_byte((uint8_t)(address >> (8u * n)));
}

static void spi_read(uint32_t address, uint8_t count, kv_frame out) {
  uint8_t i;
  spi_header(OP_READ, address);
  for (i = 0; i < count; ++i)
    out[i] = spi_byte(0);
  spi_deselect();
}

/* An M25P page program may span frames: the host sends the blocks of one
 * page with KV_SPI_PAGE_OPEN and its last with KV_SPI_PAGE_PROGRAM, and CS
 * stays low in between, so a 256-byte page costs one write cycle, not one a
 * block. Anything else that arrives first ends the page. */
static uint8_t spi_page_close(void) {
  SM.PageOpen = 0;
  spi_deselect();
  if (spi_wait_idle(SM.WriteMs)) return KV_STATUS_OK;
  spi_simple(OP_WRDI);
  return SM_STATUS_NOT_RESPONDING;
}

uint8_t kv_spi_page_end(uint16_t command, kv_cframe req) {
  if (!SM.PageOpen) return KV_STATUS_OK;
  if ((command == KV_SPI_PAGE_OPEN || command == KV_SPI_PAGE_PROGRAM) &&
      sm_get32(req + SM_ADDRESS) == SM.PageNext)
    return KV_STATUS_OK;
  if (!hal_vdd_on()) {
    /* the power went: nothing left to finish */
    SM.PageOpen = 0;
    return KV_STATUS_OK;
  }
  return spi_page_close();
}

/* Writes from SM.PageNext in pages of mask + 1 bytes: a write cycle where a
 * page ends, and after the last byte unless the host continues the page with
 * its next frame. The reply's count is what was done. The page position is
 * the address's low byte (the 8051 does no 32-bit work per byte). */
static uint8_t spi_write(uint8_t opcode, uint8_t mask, uint8_t count, kv_cframe data, kv_frame rep,
                         uint8_t stay_open) {
  uint8_t done = 0, from, low, status;
  while (done < count) {
    if (!SM.PageOpen) {
      spi_simple(OP_WREN);
      spi_header(opcode, SM.PageNext);
      SM.PageOpen = 1;
    }
    from = done;
    low = (uint8_t)SM.PageNext;
    do {
      spi_byte(data[done++]);
    } while ((++low & mask) && done < count);
    sm_advance_page((uint8_t)(done - from));
    if (!(low & mask) || (done == count && !stay_open)) {
      status = spi_page_close();
      if (status != KV_STATUS_OK) return status;
    }
    if (rep) rep[SM_COUNT] = done;
  }
  return KV_STATUS_OK;
}

static uint8_t spi_connect(kv_cframe req, kv_frame rep) {
  uint8_t status;
  sm_connect_params(req, SPI_LOOP_US);
  hal_set_pin(CLK, KV_PIN_LOW);
  hal_set_pin(DO, KV_PIN_Z);
  hal_set_pin(WP, KV_PIN_HIGH);
  hal_set_pin(DI, KV_PIN_LOW);
  hal_set_pin(CS, KV_PIN_HIGH);
  hal_set_pin(HOLD, KV_PIN_HIGH);
  hal_set_vdd(1);
  sm_delay_ms(SM.SetupMs);
  status = kv_check_pins(req, rep);
  if (status != KV_STATUS_OK) return status;
  if (!hal_get_pin(WP)) return SM_STATUS_WP_HIGH;
  if (!hal_get_pin(HOLD)) return SM_STATUS_HOLD;
  SM.Connected = KV_GROUP_SPI;
  return KV_STATUS_OK;
}

static const KV_CODE uint8_t erased[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

uint8_t kv_spi_command(uint16_t command, kv_cframe req, kv_frame rep) {
  uint8_t count, status, block;
  uint32_t address, a;
  KV_XDATA uint8_t page[32];
  if (command == KV_SPI_CONNECT) return spi_connect(req, rep);
  if (SM.Connected != KV_GROUP_SPI || !hal_vdd_on()) return KV_STATUS_POWER;
  address = sm_get32(req + SM_ADDRESS);
  count = req[SM_COUNT];
  block = command == KV_SPI_READ || command == KV_SPI_WRITE || command == KV_SPI_WRITE_COUNTER ||
          command == KV_SPI_READ_COUNTER || command == KV_SPI_PAGE_PROGRAM ||
          command == KV_SPI_PAGE_OPEN;
  if (block && (count == 0 || count > SM_MAX_DATA)) return KV_STATUS_FRAME_ERROR;
  /* an open page continues without a look at the status: CS is low */
  if (!SM.PageOpen && !spi_wait_idle(IDLE_LIMIT_MS)) return SM_STATUS_NOT_RESPONDING;
  switch (command) {
  case KV_SPI_READ:
  case KV_SPI_READ_COUNTER:
    spi_read(address, count, rep + SM_DATA);
    rep[SM_COUNT] = count;
    return KV_STATUS_OK;
  case KV_SPI_WRITE:
    SM.PageNext = address;
    return spi_write(OP_WRITE, 15, count, req + SM_DATA, rep, 0);
  case KV_SPI_WRITE_COUNTER:
    SM.PageNext = address;
    return spi_write(OP_WRINC, 31, count, req + SM_DATA, rep, 0);
  case KV_SPI_PAGE_PROGRAM:
  case KV_SPI_PAGE_OPEN:
    SM.PageNext = address; /* where an open page goes on, or a new one starts */
    return spi_write(OP_WRITE, 255, count, req + SM_DATA, rep, command == KV_SPI_PAGE_OPEN);
  case KV_SPI_READ_STATUS:
    rep[SM_DATA] = spi_status();
    return KV_STATUS_OK;
  case KV_SPI_WRITE_STATUS:
    spi_simple(OP_WREN);
    spi_select();
    spi_byte(OP_WRSR);
    spi_byte(req[SM_DATA]);
    spi_deselect();
    return spi_wait_idle(SM.WriteMs) ? KV_STATUS_OK : SM_STATUS_NOT_RESPONDING;
  case KV_SPI_SECTOR_ERASE:
    spi_simple(OP_WREN);
    spi_header(OP_SECTOR_ERASE, address);
    spi_deselect();
    return spi_wait_idle(SECTOR_ERASE_MAX_MS) ? KV_STATUS_OK : SM_STATUS_NOT_RESPONDING;
  case KV_SPI_BULK_ERASE:
    /* returns at once: the host waits the erase time */
    spi_simple(OP_WREN);
    spi_simple(OP_BULK_ERASE);
    return KV_STATUS_OK;
  case KV_SPI_ARRAY_ERASE:
    /* the array behind the counters, page by page */
    for (count = 0; count < sizeof page; ++count)
      page[count] = erased[count];
    for (a = M35080_COUNTERS; a < M35080_SIZE; a += 32) {
      SM.PageNext = a;
      status = spi_write(OP_WRITE, 31, 32, page, 0, 0);
      if (status != KV_STATUS_OK) return status;
    }
    return KV_STATUS_OK;
  case KV_SPI_SERVICE_ERASE:
    spi_simple(OP_WREN);
    spi_simple(OP_SERVICE_ERASE);
    return spi_wait_idle(IDLE_LIMIT_MS) ? KV_STATUS_OK : SM_STATUS_NOT_RESPONDING;
  default:
    return KV_STATUS_FRAME_ERROR;
  }
}
