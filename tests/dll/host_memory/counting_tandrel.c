/*
 * Backs AllocateMemory and FreeMemory with the process heap and notes their calls in one static
 * record, which a test presets and reads through CountingState.
 */
#include "tests/dll/host_memory/counting_tandrel.h"

#include <windows.h>

#include "tandrel.h"

static CountingMemory state;

CountingMemory *CountingState(void) { return &state; }

uint32_t TANDREL_CALL AllocateMemory(uint32_t reserved, void **block, uint32_t size) {
  ++state.allocations;
  state.reserved_arguments |= reserved;
  state.size = size;
  /* The call is already counted here, but given and *block stay as they were. */
  if (state.fail_with != 0) return state.fail_with;
  state.given = *block = HeapAlloc(GetProcessHeap(), 0, size);
  return 0;
}

uint32_t TANDREL_CALL FreeMemory(uint32_t reserved, void *block) {
  ++state.releases;
  state.reserved_arguments |= reserved;
  state.released = block;
  HeapFree(GetProcessHeap(), 0, block);
  return state.free_result;
}

BOOL WINAPI CountingAttach(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}
