/* The byte loop every compare variant ends with: from the last byte to the first. */
#ifndef QUORLIN_MEMORY_COMPARE_TAIL_H
#define QUORLIN_MEMORY_COMPARE_TAIL_H

#include <stdint.h>

static inline uint8_t CompareBytesBackward(const uint8_t *first, const uint8_t *second,
                                           uint32_t count) {
  while (count != 0) {
    --count;
    if (first[count] != second[count]) return 0;
  }
  return 1;
}

#endif
