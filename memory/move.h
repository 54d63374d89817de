/* Block move: copies count bytes from source to destination. A count of 0 or
 * of 2^31 or more, and source = destination, write nothing. */
#ifndef QUORLIN_MEMORY_MOVE_H
#define QUORLIN_MEMORY_MOVE_H

#include <stdint.h>

#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* No MMX or SSE2: 8-byte units through the x87 unit as 64-bit integers in the
 * DLL, in general registers natively; long upward moves by a string move. */
void QUORLIN_REGCALL MoveScalar(const void *source, void *destination, uint32_t count);
/* Forward 64-byte steps through MMX registers with 3DNow! PREFETCH; a
 * destination that begins inside the source takes the backward path. */
void QUORLIN_REGCALL MoveMmx(const void *source, void *destination, uint32_t count);
/* MoveScalar's algorithm, with 8-byte units in the low half of an XMM register. */
void QUORLIN_REGCALL MoveSse2(const void *source, void *destination, uint32_t count);
/* Native build only: 32-byte AVX2 units; every pair of ranges, a destination
 * inside the source included, moves as through a separate buffer. */
void QUORLIN_REGCALL MoveAvx2(const void *source, void *destination, uint32_t count);
/* AArch64 only: 16-byte NEON units, 128 bytes a step; every pair of ranges
 * moves as through a separate buffer. */
void QUORLIN_REGCALL MoveNeon(const void *source, void *destination, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
