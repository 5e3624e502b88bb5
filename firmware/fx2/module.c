/* The 8051 frame of the serial-memory protocol module: our header at 0x1000
 * (the image generator fills it in), the groups it answers at 0x1014 and the
 * entry at 0x1040, which the base firmware calls with the request in the EP1
 * OUT buffer and the reply, zeroed with the command word echoed, in EP1 IN.
 * Built into an area of its own at 0x1040; the rest links from 0x1080. */
#include "../sermem.h"
#include "fx2regs.h"

__code __at(KV_MODULE_AT) const uint8_t kv_module_header[KV_IMAGE_HEADER_SIZE] = {'K', 'V', 'F', 'W'};
__code __at(KV_MODULE_GROUPS_AT) const uint8_t kv_module_groups[4] = {3, KV_GROUP_SPI, KV_GROUP_I2C, KV_GROUP_MW};

uint8_t kv_module_entry(void) {
  return kv_sermem_command((kv_cframe)EP1OUTBUF, (kv_frame)EP1INBUF);
}

/* The C start-up the linker adds wants a main; a module never starts alone. */
void main(void) {
}
