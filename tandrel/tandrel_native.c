/* The stand-in natively: the C heap. */
#include <stdlib.h>

#include "tandrel.h"

uint32_t AllocateMemory(uint32_t reserved, void **block, uint32_t size) {
  (void)reserved;
  /* malloc(0) may give a null pointer, which would read as a failure. */
  *block = malloc(size != 0 ? size : 1);
  return *block != NULL ? kTandrelOk : kTandrelNoMemory;
}

uint32_t FreeMemory(uint32_t reserved, void *block) {
  (void)reserved;
  free(block);
  return kTandrelOk;
}
