/* The slots of the dispatch table and the routine type of each: what the
 * families, the frame and the tests agree on. */
#ifndef QUORLIN_FRAME_SLOTS_H
#define QUORLIN_FRAME_SLOTS_H

#include <stdint.h>

#include "frame/slot_numbers.h"
#include "quorlin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A slot holds any routine; callers convert it to the slot's routine type. */
typedef void (*Routine)(void);

/* Routine types of the slots, in the conventions of the exports they serve. */
typedef void(QUORLIN_REGCALL *CrcRoutine)(uint32_t *running, const void *data, uint32_t count);
typedef int32_t(QUORLIN_STDCALL *SearchRoutine)(const void *buffer, const void *pattern,
                                                int32_t buffer_length, int32_t pattern_length);
typedef uint8_t(QUORLIN_REGCALL *CompareRoutine)(const void *first, const void *second,
                                                 uint32_t count);
typedef uint32_t(QUORLIN_STDCALL *NormalizeRoutine)(uint8_t *output, const uint8_t *input,
                                                    uint32_t *line_starts, uint8_t **lines,
                                                    uint32_t *line_count, uint32_t *total,
                                                    uint32_t input_length, uint32_t capacity);
typedef void(QUORLIN_REGCALL *MoveRoutine)(const void *source, void *destination, uint32_t count);
typedef void(QUORLIN_STDCALL *PowModRoutine)(uint32_t bit_count, const uint32_t *modulus,
                                             const uint32_t *exponent, const uint32_t *base,
                                             uint32_t *result);
/* Slots 6 to 41 are called by Function07 alone, in the platform's C convention. */
typedef void (*TransformRoutine)(const void *source, void *destination, uint32_t count,
                                 const void *operand);

enum {
  kSlotCrc = QUORLIN_SLOT_CRC,
  kSlotSearch = QUORLIN_SLOT_SEARCH,
  kSlotCompare = QUORLIN_SLOT_COMPARE,
  kSlotNormalize = QUORLIN_SLOT_NORMALIZE,
  kSlotMove = QUORLIN_SLOT_MOVE,
  kSlotPowMod = QUORLIN_SLOT_POWMOD,
  kSlotTransform = QUORLIN_SLOT_TRANSFORM,
  kSlotCount = QUORLIN_SLOT_COUNT
};

/* Transform slot of width table t (0 to 3 for 1, 2, 4, 8 bytes) and
 * operation k (enum QuorlinOperation, QUORLIN_XOR to QUORLIN_DEC). */
#define QUORLIN_TRANSFORM_SLOT(t, k) (kSlotTransform + 9 * (t) + ((k)-QUORLIN_XOR))

enum { kWorkAreaSize = 2052 };

#ifdef __cplusplus
}
#endif

#endif
