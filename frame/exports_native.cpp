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

int32_t Function01(const void *buffer, const void *pattern, int32_t buffer_length,
                   int32_t pattern_length) {
  return Slot<SearchRoutine>(kSlotSearch)(buffer, pattern, buffer_length, pattern_length);
}

uint32_t Function02(uint8_t *output, const uint8_t *input, uint32_t *line_starts, uint8_t **lines,
                    uint32_t *line_count, uint32_t *total, uint32_t input_length,
                    uint32_t capacity) {
  return Slot<NormalizeRoutine>(kSlotNormalize)(output, input, line_starts, lines, line_count,
                                                total, input_length, capacity);
}

void Function03(uint32_t *running, const void *data, uint32_t count) {
  Slot<CrcRoutine>(kSlotCrc)(running, data, count);
}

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
