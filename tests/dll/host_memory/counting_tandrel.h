/* A host's own memory library in place of the stand-in: it counts the calls,
 * remembers what it was given and can be told to fail. */
#ifndef QUORLIN_TESTS_DLL_HOST_MEMORY_COUNTING_TANDREL_H
#define QUORLIN_TESTS_DLL_HOST_MEMORY_COUNTING_TANDREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CountingMemory {
  uint32_t allocations, releases;
  uint32_t reserved_arguments; /* or-ed over the calls */
  uint32_t size;               /* of the last allocation */
  void *given, *released;
  uint32_t fail_with;   /* non-zero: AllocateMemory fails with it */
  uint32_t free_result; /* what FreeMemory returns */
} CountingMemory;

/* The library's one record, exported by name; the test resets and reads it. */
typedef CountingMemory *(*CountingStateRoutine)(void);

#ifdef __cplusplus
}
#endif

#endif
