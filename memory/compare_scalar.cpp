#include "memory/compare.h"
#include "memory/compare_tail.h"

extern "C" uint8_t QUORLIN_REGCALL CompareScalar(const void *first, const void *second,
                                                 uint32_t count) {
  if (count == 0) return 0;
  return CompareBytesBackward(static_cast<const uint8_t *>(first),
                              static_cast<const uint8_t *>(second), count);
}
