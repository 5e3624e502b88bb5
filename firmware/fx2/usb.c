/* The FX2 side of our firmware: start-up, re-enumeration with our
 * descriptors and strings, endpoint 0, and for the base firmware the command
 * frames on endpoints 0x01/0x81 with the dispatch to the protocol module at
 * 0x1000. Built with KV_BOOT it is the boot firmware (kind "KVBOOT"): no
 * frames, but vendor request 0xBC reads and writes the boot EEPROM. Polled,
 * no interrupts. */
#include "../board.h"
#include "../hal.h"
#include "fx2.h"
#include "fx2regs.h"

#ifdef KV_BOOT
#define KIND "KVBOOT"
#else
#define KIND "KVSP"
#endif

#define VR_BOOT_EEPROM 0xBC
#define BOOT_EEPROM_INDEX 0x71C4u

/* Filled in by the image generator: magic, kind, module, version, body
 * length and CRC. */
__code __at(KV_HEADER_AT) const uint8_t kv_image_header[KV_IMAGE_HEADER_SIZE] = {'K', 'V', 'F', 'W'};

static const __code char maker[] = "Morlisk";
static const __code char product[] = "Korvane";
static const __code char kind[] = KIND;
static const __code uint8_t qualifier[10] = {10, 6, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 64, 1, 0};

static __xdata uint8_t configuration;
static __xdata uint8_t alternate;

/* --- endpoint 0 --- */

static uint8_t put_char(uint8_t n, uint8_t c) {
  EP0BUF[n] = c;
  EP0BUF[n + 1] = 0;
  return n + 2;
}

static uint8_t text_descriptor(const __code char *s) {
  uint8_t n = 2;
  while (*s)
    n = put_char(n, (uint8_t)*s++);
  return n;
}

static uint8_t hex_digit(uint8_t v) {
  v &= 0x0F;
  return v < 10 ? '0' + v : 'A' + v - 10;
}

/* The 28-bit serial number, eight hexadecimal digits. */
static uint8_t serial_descriptor(void) {
  __xdata uint8_t id[8];
  uint8_t i, n = 2;
  hal_read_id(id);
  id[7] &= 0x0F;
  for (i = 7; i >= 4; --i) {
    n = put_char(n, hex_digit(id[i] >> 4));
    n = put_char(n, hex_digit(id[i]));
  }
  return n;
}

static const __code uint32_t powers[10] = {1000000000ul, 100000000ul, 10000000ul, 1000000ul,
                                          100000ul,     10000ul,     1000ul,     100ul,
                                          10ul,         1ul};

/* Decimal by subtraction: no 32-bit division in the base firmware. */
static uint8_t version_descriptor(void) {
  uint32_t v = hal_firmware_version();
  uint8_t i, n = 2;
  for (i = 0; i < 10; ++i) {
    uint8_t digit = '0';
    while (v >= powers[i]) {
      v -= powers[i];
      ++digit;
    }
    if (digit != '0' || n > 2 || i == 9) n = put_char(n, digit);
  }
  return n;
}

static uint8_t copy_code(const __code uint8_t *src, uint8_t n) {
  uint8_t i;
  for (i = 0; i < n; ++i)
    EP0BUF[i] = src[i];
  return n;
}

/* Returns the length placed in EP0BUF, 0 for no such descriptor. */
static uint8_t descriptor(uint8_t type, uint8_t index) {
  uint8_t n = 0;
  switch (type) {
  case 1:
    return copy_code(kv_device_descriptor, sizeof kv_device_descriptor);
  case 2:
    return copy_code(kv_config_descriptor, sizeof kv_config_descriptor);
  case 6:
    return copy_code(qualifier, sizeof qualifier);
  case 3:
    switch (index) {
    case 0:
      EP0BUF[2] = 0x09; /* English (United States) */
      EP0BUF[3] = 0x04;
      n = 4;
      break;
    case 1:
      n = text_descriptor(maker);
      break;
    case 2:
      n = text_descriptor(product);
      break;
    case 3:
      n = serial_descriptor();
      break;
    case 7:
      n = text_descriptor(kind);
      break;
    case 8:
      n = version_descriptor();
      break;
    default:
      return 0;
    }
    EP0BUF[0] = n;
    EP0BUF[1] = 3;
    return n;
  default:
    return 0;
  }
}

static void send_ep0(uint8_t n, uint16_t wanted) {
  if (wanted < n) n = (uint8_t)wanted;
  EP0BCH = 0;
  EP0BCL = n;
}

#ifdef KV_BOOT
/* 0xBC: wValue the EEPROM offset, wIndex our key, up to 64 bytes. */
static uint8_t boot_eeprom(uint8_t in, uint16_t at, uint16_t length) {
  uint16_t n = 20000;
  if (length > 64 || at + length > BOARD_EEPROM_SIZE) return 0;
  if (in) {
    if (!fx2_eeprom_read(at, EP0BUF, (uint8_t)length)) return 0;
    send_ep0((uint8_t)length, length);
    return 1;
  }
  EP0BCL = 0; /* take the data stage */
  SYNCDELAY;
  while (EP0CS & bmEPBUSY)
    if (--n == 0) return 0;
  return fx2_eeprom_write(at, EP0BUF, EP0BCL);
}
#endif

static uint8_t standard_request(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                                uint16_t length) {
  uint8_t n;
  switch (request) {
  case 0x00: /* GET_STATUS */
    EP0BUF[0] = 0;
    EP0BUF[1] = 0;
    send_ep0(2, length);
    return 1;
  case 0x01: /* CLEAR_FEATURE */
  case 0x03: /* SET_FEATURE */
    return 1;
  case 0x06: /* GET_DESCRIPTOR */
    n = descriptor((uint8_t)(value >> 8), (uint8_t)value);
    if (n == 0) return 0;
    send_ep0(n, length);
    return 1;
  case 0x08: /* GET_CONFIGURATION */
    EP0BUF[0] = configuration;
    send_ep0(1, length);
    return 1;
  case 0x09: /* SET_CONFIGURATION */
    if (value > 1) return 0;
    configuration = (uint8_t)value;
    alternate = 0;
    return 1;
  case 0x0A: /* GET_INTERFACE */
    if (index != 0 || configuration == 0) return 0;
    EP0BUF[0] = alternate;
    send_ep0(1, length);
    return 1;
  case 0x0B: /* SET_INTERFACE */
    if ((type & 0x1F) != 1 || index != 0 || value > 1 || configuration == 0) return 0;
    alternate = (uint8_t)value;
    EP1OUTBC = 0; /* arm the command endpoint */
    return 1;
  default:
    return 0;
  }
}

static void setup_packet(void) {
  const uint8_t type = SETUPDAT[0];
  const uint8_t request = SETUPDAT[1];
  const uint16_t value = SETUPDAT[2] | ((uint16_t)SETUPDAT[3] << 8);
  const uint16_t index = SETUPDAT[4] | ((uint16_t)SETUPDAT[5] << 8);
  const uint16_t length = SETUPDAT[6] | ((uint16_t)SETUPDAT[7] << 8);
  uint8_t ok = 0;
  if ((type & 0x60) == 0x00)
    ok = standard_request(type, request, value, index, length);
#ifdef KV_BOOT
  else if ((type & 0x7F) == 0x40 && request == VR_BOOT_EEPROM && index == BOOT_EEPROM_INDEX)
    ok = boot_eeprom(type & 0x80, value, length);
#endif
  if (!ok) EP0CS |= bmEPSTALL;
  EP0CS |= bmHSNAK;
}

static void poll_setup(void) {
  if (USBIRQ & bmSUDAV) {
    USBIRQ = bmSUDAV;
    setup_packet();
  }
}

#ifndef KV_BOOT
/* --- command frames --- */

typedef uint8_t (*module_entry)(void);

/* The protocol module at 0x1000 answers the groups its header lists. */
static uint8_t module_answers(uint8_t group) {
  const __code uint8_t *groups = (const __code uint8_t *)KV_MODULE_GROUPS_AT;
  uint8_t i;
  if (hal_loaded_module() == 0 || groups[0] > KV_MODULE_MAX_GROUPS) return 0;
  for (i = 0; i < groups[0]; ++i)
    if (groups[1 + i] == group) return 1;
  return 0;
}

/* Called after each reply is committed; a place for a debugger to stop. */
void kv_frame_done(void) {
}

static void serve_frame(void) {
  uint8_t i, status;
  const uint8_t received = EP1OUTBC;
  /* the host's last reply must have left before this one is written */
  while (EP1INCS & bmEPBUSY)
    poll_setup();
  /* a short packet leaves no stale bytes of the previous frame */
  for (i = received; i < KV_FRAME_SIZE; ++i)
    EP1OUTBUF[i] = 0;
  for (i = 0; i < KV_FRAME_SIZE; ++i)
    EP1INBUF[i] = 0;
  EP1INBUF[0] = EP1OUTBUF[0];
  EP1INBUF[1] = EP1OUTBUF[1];
  if (KV_IS_BASE_GROUP(EP1OUTBUF[1]))
    status = kv_base_command(EP1OUTBUF, EP1INBUF);
  else if (module_answers(EP1OUTBUF[1]))
    status = ((module_entry)KV_MODULE_ENTRY_AT)();
  else
    status = KV_STATUS_FRAME_ERROR;
  EP1INBUF[2] = status;
  EP1INBC = KV_FRAME_SIZE;
  EP1OUTBC = 0; /* ready for the next frame */
  kv_frame_done();
}
#endif

void main(void) {
  /* main never returns: the stack moves above 0x80, leaving internal RAM
   * 0x40..0x7F to the protocol modules' variables */
  SP = 0x7F;
  CPUCS = bmCLKSPD48;
  CKCON &= 0xF8; /* no MOVX stretch */
  fx2_board_init();
#ifdef KV_BOOT
  hal_release_all();
#else
  kv_base_init();
#endif

  REVCTL = 0x03;
  SYNCDELAY;
  EP1OUTCFG = 0xA0; /* valid, bulk */
  SYNCDELAY;
  EP1INCFG = 0xA0;
  SYNCDELAY;
  EP2CFG = 0xE2; /* valid, IN, bulk, 512, double buffered: the samples */
  SYNCDELAY;
  EP4CFG = 0;
  SYNCDELAY;
  EP6CFG = 0;
  SYNCDELAY;
  EP8CFG = 0;
  SYNCDELAY;

  /* re-enumerate as ourselves; endpoint 0 is ours from now on */
  USBCS |= bmDISCON | bmRENUM;
  fx2_delay_ms(2);
  USBIRQ = 0xFF;
  USBCS &= (uint8_t)~bmDISCON;

  for (;;) {
    poll_setup();
#ifndef KV_BOOT
    if (alternate == 1 && !(EP1OUTCS & bmEPBUSY)) serve_frame();
#endif
  }
}
