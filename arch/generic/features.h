/* Any other little-endian 64-bit processor: plain C++ alone, no optional
 * features to ask for. */
#ifndef QUORLIN_ARCH_GENERIC_FEATURES_H
#define QUORLIN_ARCH_GENERIC_FEATURES_H

#include <stdint.h>

/* What the attach clock counts, in words. */
#define QUORLIN_CLOCK_TICKS "nanoseconds"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ProcessorProbe {
  uint8_t unused;
} ProcessorProbe;

typedef struct CpuFeatures {
  uint8_t unused;
} CpuFeatures;

enum Needs { kNeedsNothing = 0 };

#ifdef __cplusplus
}
#endif

#endif
