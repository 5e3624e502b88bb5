/* The 8051 frame of a protocol module written in C: our header at 0x1000
 * (the image generator fills it in), the groups it answers at 0x1014 and the
 * entry at 0x1040, which the base firmware calls with the request in the EP1
 * OUT buffer and the reply, zeroed with the command word echoed, in EP1 IN.
 * Built into an area of its own at 0x1040; the rest links from 0x1080.
 * KV_MODULE_MIS builds it for tmEEPROM_MIS, otherwise for tmEEPROM. */
#include "fx2regs.h"
#ifdef KV_MODULE_MIS
#include "../mismem.h"
#define MODULE_GROUP_COUNT 5
#define MODULE_GROUPS KV_GROUP_CAT64, KV_GROUP_TC89, KV_GROUP_M6M, KV_GROUP_CXK, KV_GROUP_SDE
#define MODULE_COMMAND kv_mismem_command
#else
#include "../sermem.h"
#define MODULE_GROUP_COUNT 3
#define MODULE_GROUPS KV_GROUP_SPI, KV_GROUP_I2C, KV_GROUP_MW
#define MODULE_COMMAND kv_sermem_command
#endif

__code __at(KV_MODULE_AT) const uint8_t kv_module_header[KV_IMAGE_HEADER_SIZE] = {'K', 'V', 'F', 'W'};
__code __at(KV_MODULE_GROUPS_AT) const uint8_t kv_module_groups[MODULE_GROUP_COUNT + 1] = {
    MODULE_GROUP_COUNT, MODULE_GROUPS};

uint8_t kv_module_entry(void) {
  return MODULE_COMMAND((kv_cframe)EP1OUTBUF, (kv_frame)EP1INBUF);
}

/* The C start-up the linker adds wants a main; a module never starts alone. */
void main(void) {
}
