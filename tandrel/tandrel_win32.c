/* The stand-in in the DLL: the process heap, so that it needs no C runtime. */
#include <windows.h>

#include "tandrel.h"

uint32_t TANDREL_CALL AllocateMemory(uint32_t reserved, void **block, uint32_t size) {
  (void)reserved;
  *block = HeapAlloc(GetProcessHeap(), 0, size);
  return *block != NULL ? kTandrelOk : kTandrelNoMemory;
}

uint32_t TANDREL_CALL FreeMemory(uint32_t reserved, void *block) {
  (void)reserved;
  return HeapFree(GetProcessHeap(), 0, block) ? kTandrelOk : kTandrelBadBlock;
}

/* The entry point, with no C runtime start-up behind it: nothing to set up. */
BOOL WINAPI TandrelAttach(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}
