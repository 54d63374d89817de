// The native exports reach their slot the same way the DLL's jump stubs do:
// the slot is read at every call.
#include "frame/dispatch.h"
#include "quorlin.h"

namespace {
template <typename R>
R Slot(int slot) {
  return reinterpret_cast<R>(DispatchTable[slot]);
}

// Shared and static library alike: attach when the library is loaded.
__attribute__((constructor)) void AttachOnLoad() { LibraryAttach(nullptr, 1, nullptr); }
}  // namespace

extern "C" {

uint8_t Function04(const void *first, const void *second, uint32_t count) {
  return Slot<CompareRoutine>(kSlotCompare)(first, second, count);
}

void Function05(uint32_t bit_count, const uint32_t *modulus, const uint32_t *exponent,
                const uint32_t *base, uint32_t *result) {
  Slot<PowModRoutine>(kSlotPowMod)(bit_count, modulus, exponent, base, result);
}

void Function06(const void *source, void *destination, uint32_t count) {
  Slot<MoveRoutine>(kSlotMove)(source, destination, count);
}

}  // extern "C"
