/* The older two- and three-wire memories (tmEEPROM_MIS).
 *
 * Three-wire parts (M6M80011/BR9010 and CAT64LC10 in group 0xA0/0x17, TC89101P
 * in 0x90, CXK1011 in 0xB0): CLK P2, DO P3, P4 (M6M, CAT64: RESET, held high;
 * TC89: ORG; CXK: the OSC clock the module feeds), DI P6, CS P7. An
 * instruction is a start bit, two opcode bits and the address of the
 * connect's length, then 8 or 16 data bits; DI is sampled on the rising CLK
 * edge; a read shows a dummy zero on DO after the address's last clock, then a
 * data bit after each rising edge. Selected and
 * before a start bit, DO shows ready (high) or busy; deselecting after a
 * write starts its cycle. The CAT64 parts are selected by CS low. The CXK
 * parts have no ready output: the module waits the write time and keeps OSC
 * running through it.
 *
 * SDE2506 (0xC0): clock P2, TP P3 (held low), the data line D P6, CE P7. With
 * CE high the part takes D on each rising clock, least significant bit first:
 * the address and a control bit CB (0 read, 1 reprogram), for a write the
 * data byte before them. With CE low the first clock pulse of a read moves the
 * cell into the shift register, whose bits then show on D one per pulse (the
 * data, then the address and CB entered); while reprogramming each clock pulse
 * starts a phase at D's level (1 erase, 0 write) and ends the one before. */
#include "mismem.h"

#define CLK KV_P2
#define DO KV_P3
#define TP KV_P3
#define P4 KV_P4
#define DI KV_P6
#define DATA KV_P6
#define CS KV_P7
#define CE KV_P7
#define POLL_US 50u
#define OSC_HALF_US 250u

#ifdef __SDCC
#define half() hal_delay_us(SM.HalfDelay)
#else
#define half() hal_delay_us(SM.Half)
#endif
#define clk_high() SM_PIN_HIGH(CLK)
#define clk_low() SM_PIN_LOW(CLK)

/* The connect of each group: the lines driven both ways and read back with
 * the status of one that does not follow, then the levels left on P2..P8
 * (KV_PIN_LOW/HIGH/Z; 3: high for the 16-bit organisation). */
#define MIS_ROW 15u
static const KV_CODE uint8_t connect_rows[4][MIS_ROW] = {
    {KV_GROUP_M6M, CLK, P4, DI, CS, MIS_STATUS_CLK, MIS_STATUS_RESET, MIS_STATUS_DI, MIS_STATUS_CS,
     KV_PIN_LOW, KV_PIN_Z, KV_PIN_HIGH, KV_PIN_LOW, KV_PIN_LOW, KV_PIN_Z},
    {KV_GROUP_TC89, CLK, P4, DI, CS, MIS_STATUS_CLK, MIS_STATUS_ORG, MIS_STATUS_DI, MIS_STATUS_CS,
     KV_PIN_LOW, KV_PIN_Z, 3, KV_PIN_LOW, KV_PIN_LOW, KV_PIN_Z},
    {KV_GROUP_CXK, CLK, P4, DI, CS, MIS_STATUS_CLK, MIS_STATUS_OSC, MIS_STATUS_DI, MIS_STATUS_CS,
     KV_PIN_LOW, KV_PIN_Z, KV_PIN_HIGH, KV_PIN_LOW, KV_PIN_LOW, KV_PIN_Z},
    {KV_GROUP_SDE, CLK, TP, DATA, CE, MIS_STATUS_CLK, MIS_STATUS_TP, MIS_STATUS_DATA, MIS_STATUS_CE,
     KV_PIN_LOW, KV_PIN_LOW, KV_PIN_Z, KV_PIN_Z, KV_PIN_LOW, KV_PIN_Z},
};

#define EWDS 0u
#define ERAL 2u
#define EWEN 3u

/* The three-wire parts */

static uint8_t tw_cs_low; /* the CAT64 parts: selected by CS low */

static void tw_cs(uint8_t selected) {
  hal_set_pin(CS, (uint8_t)(selected ^ tw_cs_low) ? KV_PIN_HIGH : KV_PIN_LOW);
  half();
}

/* Selects the part: 1 when it shows ready. */
static uint8_t tw_select(void) {
  tw_cs(1);
  return hal_get_pin(DO);
}

/* Most significant bit first; at most 16 bits (a mask, as a variable shift
 * of a long costs the 8051 a loop of its own). */
static void tw_bits(uint16_t value, uint8_t bits) {
  uint16_t mask = (uint16_t)(1u << (bits - 1u));
  for (; mask; mask >>= 1) {
    SM_PIN_SET(DI, value & mask);
    half();
    clk_high();
    half();
    clk_low();
  }
  SM_PIN_LOW(DI);
}

static uint16_t tw_in(uint8_t bits) {
  uint16_t value = 0;
  while (bits--) {
    half();
    clk_high();
    half();
    value = (uint16_t)((value << 1) | SM_PIN_GET(DO));
    clk_low();
  }
  return value;
}

static void tw_instruction(uint8_t opcode, uint16_t field) {
  tw_bits(4u | opcode, 3);
  tw_bits(field, SM.AddressBits);
}

/* Opcode 00 with the two top address bits. */
static void tw_special(uint8_t top) {
  tw_select();
  tw_instruction(0, (uint16_t)((uint16_t)top << (SM.AddressBits - 2u)));
  tw_cs(0);
}

static uint8_t tw_read(uint16_t unit, uint16_t KV_XDATA* value) {
  if (!tw_select()) {
    tw_cs(0);
    return 0;
  }
  tw_instruction(2, unit); /* DO shows the dummy zero after the address */
  *value = tw_in(SM.Org == 16 ? 16u : 8u);
  tw_cs(0);
  return 1;
}

/* The CXK parts time their write with OSC: it runs through the write time. */
static void osc_wait(uint16_t ms) {
  uint16_t cycles = (uint16_t)(ms * (1000u / (2u * OSC_HALF_US)));
  while (cycles--) {
    SM_PIN_LOW(P4);
    hal_delay_us(OSC_HALF_US);
    SM_PIN_HIGH(P4);
    hal_delay_us(OSC_HALF_US);
  }
}

/* The end of a write cycle: 1 once the part shows ready, within twice the
 * write time. */
static uint8_t tw_wait(uint8_t group) {
  uint32_t left = SM.WriteMs ? (uint32_t)SM.WriteMs * 2000u : 1000u;
  if (group == KV_GROUP_CXK) {
    osc_wait(SM.WriteMs);
    return 1;
  }
  tw_cs(1);
  while (!hal_get_pin(DO)) {
    if (left == 0) {
      tw_cs(0);
      return 0;
    }
    hal_delay_us(POLL_US);
    left = left > POLL_US ? left - POLL_US : 0;
  }
  tw_cs(0);
  return 1;
}

static uint8_t tw_read_block(uint16_t unit, uint8_t count, kv_frame out) {
  uint8_t i = 0;
  KV_XDATA uint16_t value;
  while (i < count) {
    if (!tw_read(unit++, &value)) return MIS_STATUS_NO_ANSWER;
    if (SM.Org == 16) {
      out[i++] = (uint8_t)(value >> 8);
      if (i < count) out[i++] = (uint8_t)value;
    } else {
      out[i++] = (uint8_t)value;
    }
  }
  return KV_STATUS_OK;
}

static uint8_t tw_write(uint8_t group, uint16_t unit, uint8_t count, kv_cframe data, kv_frame rep) {
  const uint8_t width = SM.Org == 16 ? 2 : 1;
  uint8_t i, status = KV_STATUS_OK;
  uint16_t value;
  KV_XDATA uint16_t back;
  tw_special(EWEN);
  for (i = 0; i < count; i += width, ++unit) {
    value = data[i];
    if (width == 2) {
      if (i + 1u < count) {
        value = (uint16_t)((value << 8) | data[i + 1]);
      } else {
        /* a lone high byte keeps the word's low byte */
        if (!tw_read(unit, &back)) {
          status = MIS_STATUS_NO_ANSWER;
          break;
        }
        value = (uint16_t)((value << 8) | (back & 0xFFu));
      }
    }
    if (!tw_select()) {
      tw_cs(0);
      status = MIS_STATUS_NO_ANSWER;
      break;
    }
    tw_instruction(1, unit);
    tw_bits(value, (uint8_t)(8u * width));
    tw_cs(0); /* the write cycle starts */
    if (!tw_wait(group) || !tw_read(unit, &back)) {
      status = MIS_STATUS_NO_ANSWER;
      break;
    }
    if (back != value) {
      status = MIS_STATUS_WRITE_ERROR;
      break;
    }
    rep[SM_COUNT] = (uint8_t)(i + width < count ? i + width : count);
  }
  tw_special(EWDS);
  return status;
}

static uint8_t tw_erase(uint8_t group) {
  uint8_t status = KV_STATUS_OK;
  KV_XDATA uint16_t back;
  tw_special(EWEN);
  tw_special(ERAL);
  if (!tw_wait(group) || !tw_read(0, &back))
    status = MIS_STATUS_NO_ANSWER;
  else if (back != (SM.Org == 16 ? 0xFFFFu : 0xFFu))
    status = MIS_STATUS_WRITE_ERROR;
  tw_special(EWDS);
  return status;
}

/* The SDE2506 */

static void sde_ce(uint8_t level) {
  hal_set_pin(CE, level);
  half();
}

static void sde_bits(uint8_t value, uint8_t bits) {
  while (bits--) {
    SM_PIN_SET(DATA, value & 1u);
    value >>= 1;
    half();
    clk_high();
    half();
    clk_low();
  }
}

/* The cell, and with bits 16 the address and CB the part shifts out after it. */
static uint16_t sde_read(uint8_t address, uint8_t bits) {
  uint16_t value = 0;
  uint8_t i;
  sde_ce(KV_PIN_HIGH); /* chip reset, data input */
  sde_bits(address & 0x7Fu, 8);
  SM_PIN_Z(DATA);
  sde_ce(KV_PIN_LOW);
  for (i = 0; i < bits; ++i) {
    clk_high();
    half();
    value |= (uint16_t)SM_PIN_GET(DATA) << i;
    clk_low();
    half();
  }
  sde_ce(KV_PIN_HIGH);
  return value;
}

/* Erase, then write, each phase half the device's write time. */
static uint8_t sde_write(uint8_t address, uint8_t value) {
  const uint16_t phase = SM.WriteMs > 1u ? SM.WriteMs / 2u : 1u;
  sde_ce(KV_PIN_HIGH);
  sde_bits(value, 8);
  sde_bits((uint8_t)(address | 0x80u), 8);
  sde_ce(KV_PIN_LOW);
  SM_PIN_HIGH(DATA);
  half();
  clk_high();
  sm_delay_ms(phase);
  clk_low();
  SM_PIN_LOW(DATA);
  half();
  clk_high();
  sm_delay_ms(phase);
  clk_low();
  half();
  clk_high(); /* ends the write */
  half();
  clk_low();
  SM_PIN_Z(DATA);
  sde_ce(KV_PIN_HIGH);
  return (uint8_t)sde_read(address, 8) == value;
}

/* The module */

static uint8_t follows(uint8_t pin) {
  uint8_t low;
  hal_set_pin(pin, KV_PIN_LOW);
  low = !hal_get_pin(pin);
  hal_set_pin(pin, KV_PIN_HIGH);
  low = low && hal_get_pin(pin);
  half(); /* the part sees no pulse shorter than its clock's */
  return low;
}

/* A part that answers: the three-wire parts show ready when selected (the
 * M6M group connects the CAT64 parts too, selected the other way); the
 * SDE2506 shifts back the address and CB of a read. */
static uint8_t present(uint8_t group) {
  uint8_t ready;
  if (group == KV_GROUP_SDE) return (sde_read(0, 16) >> 8) == 0;
  tw_cs_low = 0;
  ready = tw_select();
  tw_cs(0);
  if (!ready && group == KV_GROUP_M6M) {
    tw_cs_low = 1;
    ready = tw_select();
    tw_cs(0);
    tw_cs_low = 0;
  }
  hal_set_pin(CS, KV_PIN_LOW);
  return ready;
}

static uint8_t mis_connect(uint8_t group, kv_cframe req, kv_frame rep) {
  const KV_CODE uint8_t* row = 0;
  uint8_t i, level, status;
  for (i = 0; i < 4u; ++i)
    if (connect_rows[i][0] == group) row = connect_rows[i];
  if (!row) return KV_STATUS_FRAME_ERROR;
  sm_connect_params(req, MIS_LOOP_US);
  /* an instruction's address field: the two special bits, at most a word */
  if (group != KV_GROUP_SDE && (SM.AddressBits < 2u || SM.AddressBits > 16u))
    return KV_STATUS_FRAME_ERROR;
  hal_set_vdd(1);
  sm_delay_ms(SM.SetupMs);
  status = kv_check_pins(req, rep);
  if (status != KV_STATUS_OK) return status;
  for (i = 0; i < 4u; ++i)
    if (!follows(row[1 + i])) return row[5 + i];
  for (i = 0; i < 6u; ++i) {
    level = row[9 + i];
    if (level == 3u) level = SM.Org == 16 ? KV_PIN_HIGH : KV_PIN_LOW;
    hal_set_pin((uint8_t)(KV_P2 + i), level);
  }
  half();
  if (!present(group)) return group == KV_GROUP_SDE ? MIS_STATUS_ACK : MIS_STATUS_NO_ANSWER;
  SM.Connected = group;
  return KV_STATUS_OK;
}

static uint8_t sde_command(uint8_t op, uint8_t address, uint8_t count, kv_cframe data,
                           kv_frame rep) {
  uint8_t i;
  for (i = 0; i < count; ++i) {
    if (op == KV_MIS_READ) {
      rep[SM_DATA + i] = (uint8_t)sde_read((uint8_t)(address + i), 8);
    } else {
      if (!sde_write((uint8_t)(address + i), data[i])) return MIS_STATUS_WRITE_ERROR;
    }
    rep[SM_COUNT] = (uint8_t)(i + 1u);
  }
  return KV_STATUS_OK;
}

uint8_t kv_mismem_command(kv_cframe req, kv_frame rep) {
  const uint8_t op = req[0], group = req[1];
  uint8_t count;
  uint32_t address;
  if (SM.Magic != KV_SERMEM_MAGIC) kv_sermem_init();
  if (group != KV_GROUP_CAT64 && group != KV_GROUP_TC89 && group != KV_GROUP_M6M &&
      group != KV_GROUP_CXK && group != KV_GROUP_SDE)
    return KV_STATUS_FRAME_ERROR;
  if (op == KV_MIS_CONNECT && group != KV_GROUP_CAT64) return mis_connect(group, req, rep);
  if (op < KV_MIS_READ || op > KV_MIS_CHIP_ERASE ||
      (op == KV_MIS_CHIP_ERASE && group != KV_GROUP_TC89))
    return KV_STATUS_FRAME_ERROR;
  /* the CAT64 parts connect through the M6M group */
  if (SM.Connected != (group == KV_GROUP_CAT64 ? KV_GROUP_M6M : group) || !hal_vdd_on())
    return group == KV_GROUP_SDE ? MIS_STATUS_ACK : MIS_STATUS_NO_ANSWER;
  tw_cs_low = group == KV_GROUP_CAT64;
  if (op == KV_MIS_CHIP_ERASE) {
    tw_cs(0);
    return tw_erase(group);
  }
  count = req[SM_COUNT];
  if (count == 0 || count > SM_MAX_DATA) return KV_STATUS_FRAME_ERROR;
  address = sm_get32(req + SM_ADDRESS);
  if (group == KV_GROUP_SDE) return sde_command(op, (uint8_t)address, count, req + SM_DATA, rep);
  tw_cs(0);
  if (op == KV_MIS_WRITE) return tw_write(group, (uint16_t)address, count, req + SM_DATA, rep);
  if (tw_read_block((uint16_t)address, count, rep + SM_DATA) != KV_STATUS_OK)
    return MIS_STATUS_NO_ANSWER;
  rep[SM_COUNT] = count;
  return KV_STATUS_OK;
}
