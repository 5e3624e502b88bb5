/* The module's standard descriptors, the same for the module and the
 * virtual module: vendor-specific device 04B4:8613, one configuration whose
 * interface 0 has alternate setting 0 without endpoints and alternate setting
 * 1 with the command endpoints 0x01/0x81 and the sample endpoint 0x82. */
#include "kvfw.h"

const KV_CODE uint8_t kv_device_descriptor[18] = {
    18,   1,          /* bLength, DEVICE */
    0x00, 0x02,       /* USB 2.0 */
    0xFF, 0xFF, 0xFF, /* vendor-specific class */
    64,               /* bMaxPacketSize0 */
    0xB4, 0x04,       /* idVendor */
    0x13, 0x86,       /* idProduct */
    0x01, 0xA0,       /* bcdDevice */
    1,    2,    3,    /* iManufacturer, iProduct, iSerialNumber */
    1};               /* bNumConfigurations */

const KV_CODE uint8_t kv_config_descriptor[48] = {
    /* configuration 1: one interface, bus powered, 200 mA */
    9, 2, 48, 0, 1, 1, 0, 0x80, 100,
    /* interface 0, alternate setting 0: no endpoints */
    9, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,
    /* interface 0, alternate setting 1: three endpoints */
    9, 4, 0, 1, 3, 0xFF, 0xFF, 0xFF, 0,
    7, 5, 0x01, 2, 64, 0, 0,  /* EP1 OUT bulk 64 */
    7, 5, 0x81, 2, 64, 0, 0,  /* EP1 IN bulk 64 */
    7, 5, 0x82, 2, 0, 2, 0};  /* EP2 IN bulk 512 */
