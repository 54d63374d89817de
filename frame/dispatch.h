/* The frame's process-wide state: the table of routine pointers behind the
 * exports, and the shared scratch area. */
#ifndef QUORLIN_FRAME_DISPATCH_H
#define QUORLIN_FRAME_DISPATCH_H

#include <stdint.h>

#include "frame/slots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Written only while the library attaches; read by every dispatched call. */
extern Routine DispatchTable[kSlotCount];

/* Process-wide scratch, zero at load, 16-byte aligned. Bytes 0-1023 hold the
 * buffer search's skip table, so only one search may run at a time. */
extern uint8_t WorkArea[kWorkAreaSize];

#ifdef __cplusplus
}
#endif

#endif
