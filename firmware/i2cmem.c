/* The I2C memories (group 0x70): SCL on P2, SDA on P6, both open drain on
 * the board's pull-ups, so a line goes high by being released. Every phase of
 * the bus lasts half a clock period: SCL low and high times, the set-up and
 * hold of START and STOP and the bus free time all follow the connect's
 * clock, which the catalogue sets within the part's limits. */
#include "sermem.h"

#define SCL KV_P2
#define SDA KV_P6
#define ADDRESS_BYTE 1u /* the address goes out as the first byte */

#ifdef __SDCC
/* On the 8051 the pins are port operations, and the delays leave out the
 * loop's own time (measured in s51, tests/sim/s51_test.cpp). */
/* what the bit loop itself takes of each half period on the FX2 at 48 MHz */
#define I2C_LOOP_US 4u
#define half() hal_delay_us(SM.HalfDelay)
#else
#define half() hal_delay_us(SM.Half)
#define I2C_LOOP_US 0u
#endif
#define release(pin) SM_PIN_Z(pin)
#define low(pin) SM_PIN_LOW(pin)
#define level(pin) SM_PIN_GET(pin)

/* START, also repeated: from SCL low or an idle bus, ends with SCL low. */
static void bus_start(void) {
  release(SDA);
  half();
  release(SCL);
  half();
  low(SDA);
  half();
  low(SCL);
}

static void bus_stop(void) {
  low(SDA);
  half();
  release(SCL);
  half();
  release(SDA);
  half(); /* bus free time before the next START */
}

/* Eight bits out, the acknowledge in: 1 when the part pulled SDA low. */
static uint8_t bus_send(uint8_t value) {
  uint8_t i, ack;
  for (i = 0; i < 8; ++i) {
    if (value & 0x80)
      release(SDA);
    else
      low(SDA);
    value <<= 1;
    half();
    release(SCL);
    half();
    low(SCL);
  }
  release(SDA);
  half();
  release(SCL);
  half();
  ack = !level(SDA);
  low(SCL);
  return ack;
}

/* Eight bits in, sampled at the end of SCL high; then our acknowledge, or
 * none after the last byte. */
static uint8_t bus_receive(uint8_t ack) {
  uint8_t i, value = 0;
  release(SDA);
  for (i = 0; i < 8; ++i) {
    half();
    release(SCL);
    half();
    value = (uint8_t)((value << 1) | level(SDA));
    low(SCL);
  }
  if (ack) low(SDA);
  half();
  release(SCL);
  half();
  low(SCL);
  release(SDA);
  return value;
}

/* START and the first byte, repeated while the part does not acknowledge
 * (a write cycle running) for at most the write time. */
static uint8_t bus_select(uint8_t first) {
  /* each try: START (three halves) and nine clocks */
  const uint32_t cost = (uint32_t)SM.Half * 21u;
  uint32_t left = (uint32_t)SM.WriteMs * 1000u;
  for (;;) {
    bus_start();
    if (bus_send(first)) return 1;
    if (left <= cost) return 0;
    left -= cost;
  }
}

static uint8_t first_byte(uint8_t mode, uint32_t address, uint8_t read) {
  uint8_t control;
  if (mode == ADDRESS_BYTE) return (uint8_t)(((address << 1) & 0xFE) | read);
  control = SM.Slave & 0xF0;
  /* one-byte addresses: the block bits A10..A8 sit in the control byte */
  if (SM.AddressBits <= 8) control |= (uint8_t)(((address >> 8) & 7) << 1);
  return (uint8_t)(control | read);
}

static uint8_t send_address(uint32_t address) {
  if (SM.AddressBits > 8 && !bus_send((uint8_t)(address >> 8))) return 0;
  return bus_send((uint8_t)address);
}

static uint8_t fail(uint8_t status) {
  bus_stop();
  return status;
}

static uint8_t i2c_read(uint8_t mode, uint32_t address, uint8_t count, kv_frame out) {
  uint8_t i;
  if (mode == ADDRESS_BYTE) {
    if (!bus_select(first_byte(mode, address, 1))) return fail(SM_STATUS_NO_ACK);
  } else {
    /* random read: a dummy write sets the address, a repeated START reads */
    if (!bus_select(first_byte(mode, address, 0)) || !send_address(address))
      return fail(SM_STATUS_NO_ACK);
    bus_start();
    if (!bus_send(first_byte(mode, address, 1))) return fail(SM_STATUS_NO_ACK);
  }
  for (i = 0; i < count; ++i)
    out[i] = bus_receive(i + 1u < count);
  bus_stop();
  return KV_STATUS_OK;
}

/* WP is read with P8 released: the module drives it low for writes, a board
 * that straps it high shows then. */
static uint8_t write_protected(void) {
  uint8_t high;
  if (SM.Pin7 != KV_I2C_PIN7_WP) return 0;
  release(KV_P8);
  half();
  high = level(KV_P8);
  low(KV_P8);
  return high;
}

static uint8_t i2c_write(uint8_t mode, uint32_t address, uint8_t count, kv_cframe data,
                         uint8_t piece) {
  uint8_t done = 0, n, i;
  uint32_t at;
  if (write_protected()) return SM_STATUS_WP_HIGH;
  while (done < count) {
    at = address + done;
    /* never across a page: pieces the smallest page of the kind can hold */
    n = (uint8_t)(piece - at % piece);
    if (n > count - done) n = count - done;
    if (!bus_select(first_byte(mode, at, 0))) return fail(SM_STATUS_NO_ACK);
    if (mode != ADDRESS_BYTE && !send_address(at)) return fail(SM_STATUS_NO_ACK);
    for (i = 0; i < n; ++i)
      if (!bus_send(data[done + i])) return fail(SM_STATUS_NO_ACK);
    bus_stop();
    /* acknowledge polling until the write cycle ends */
    if (!bus_select(first_byte(mode, at, 0))) return fail(SM_STATUS_NOT_RESPONDING);
    bus_stop();
    done += n;
  }
  return KV_STATUS_OK;
}

static uint8_t i2c_connect(kv_cframe req, kv_frame rep) {
  uint8_t status;
  sm_connect_params(req, I2C_LOOP_US);
  hal_set_vpp(0);
  release(SCL);
  release(SDA);
  low(KV_P3); /* A1 */
  low(KV_P4); /* A2 */
  low(KV_P7); /* A0 */
  hal_set_pin(KV_P8, SM.Pin7 == KV_I2C_PIN7_PROGRAMMING ? KV_PIN_HIGH
                     : SM.Pin7 == KV_I2C_PIN7_NONE      ? KV_PIN_Z
                                                        : KV_PIN_LOW);
  hal_set_vdd(1);
  sm_delay_ms(SM.SetupMs);
  hal_delay_us(2000);
  status = kv_check_pins(req, rep);
  if (status != KV_STATUS_OK) return status;
  /* a bus that does not idle high cannot carry a START */
  if (!level(SDA) || !level(SCL)) return SM_STATUS_BUS_BUSY;
  SM.Connected = KV_GROUP_I2C;
  return KV_STATUS_OK;
}

uint8_t kv_i2c_command(uint16_t command, kv_cframe req, kv_frame rep) {
  uint8_t count, mode, piece, status;
  uint32_t address;
  if (command == KV_I2C_CONNECT) return i2c_connect(req, rep);
  if (command < KV_I2C_READ || command > KV_I2C_READ_X24) return KV_STATUS_FRAME_ERROR;
  count = req[SM_COUNT];
  if (SM.Connected != KV_GROUP_I2C || !hal_vdd_on() || count < 1 || count > SM_MAX_DATA)
    return KV_STATUS_FRAME_ERROR;
  address = sm_get32(req + SM_ADDRESS);
  mode = command >= KV_I2C_READ_ADDRESS_BYTE ? ADDRESS_BYTE : 0;
  /* 16-bit organised parts are addressed in words; the bus carries bytes */
  if (SM.Org == 16 && command != KV_I2C_WRITE_X24 && command != KV_I2C_READ_X24) address *= 2;
  piece = SM.AddressBits > 8 ? 16 : 8;
  if (command == KV_I2C_WRITE_ADDRESS_BYTE) piece = 1;
  if (command == KV_I2C_WRITE_X24) piece = 4;
  if (command == KV_I2C_READ || command == KV_I2C_READ_ADDRESS_BYTE || command == KV_I2C_READ_X24)
    status = i2c_read(mode, address, count, rep + SM_DATA);
  else
    status = i2c_write(mode, address, count, req + SM_DATA, piece);
  if (status == KV_STATUS_OK) rep[SM_COUNT] = count;
  return status;
}
