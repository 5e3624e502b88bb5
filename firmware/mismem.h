/* The protocol module of the older two- and three-wire memories
 * (tmEEPROM_MIS): its command words and statuses. It shares the frame
 * layout, the connect settings and their variables with the serial-memory
 * module (sermem.h); only one of the two is loaded at a time. */
#ifndef KV_MISMEM_H
#define KV_MISMEM_H

#include "sermem.h"

/* One group per kind of part; the low byte is the operation. */
#define KV_GROUP_CAT64 0x17u /* CAT64LC10/20/40: connect through the M6M group */
#define KV_GROUP_TC89 0x90u
#define KV_GROUP_M6M 0xA0u
#define KV_GROUP_CXK 0xB0u
#define KV_GROUP_SDE 0xC0u
#define KV_MIS_CONNECT 0x01u
#define KV_MIS_READ 0x02u
#define KV_MIS_WRITE 0x03u
#define KV_MIS_CHIP_ERASE 0x04u /* TC89 only */

/* Statuses: a control line that does not follow what is driven, a part that
 * stays silent, a cell that did not take its value. */
#define MIS_STATUS_NO_ANSWER 1u
#define MIS_STATUS_WRITE_ERROR 12u
#define MIS_STATUS_CS 17u
#define MIS_STATUS_DI 18u
#define MIS_STATUS_CLK 19u
#define MIS_STATUS_ORG 20u
#define MIS_STATUS_DATA 21u
#define MIS_STATUS_ACK 22u
#define MIS_STATUS_RESET 26u
#define MIS_STATUS_OSC 27u
#define MIS_STATUS_TP 28u
#define MIS_STATUS_CE 29u

/* What a bit loop takes of each half period itself on the 8051 (measured in
 * s51); the virtual module's loops take no time. */
#ifdef __SDCC
#define MIS_LOOP_US 4u
#else
#define MIS_LOOP_US 0u
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One frame of the module's groups; the reply arrives zeroed with the command
 * word echoed. Returns the status byte. */
uint8_t kv_mismem_command(kv_cframe req, kv_frame rep);

#ifdef __cplusplus
}
#endif

#endif
