// The nine exports, all in this one place. Function01 to Function06 reach
// their slot at every call; in the DLL they are the jump stubs of
// arch/x86/exports_win32.S instead, which C cannot write. Function07 to
// Function09 are routines of their own, here hand-offs to their families.
#include "frame/dispatch.h"
#include "memory/compare.h"
#include "memory/masked_compare.h"
#include "quorlin.h"
#include "search/search.h"

namespace {

// Width table of each element width 0 to 8, or -1 where no table exists.
const int8_t kWidthTable[9] = {-1, 0, 1, -1, 2, -1, -1, -1, 3};

#if !(defined(_WIN32) && defined(__i386__))
template <typename R>
R Slot(int slot) {
  return reinterpret_cast<R>(DispatchTable[slot]);
}

// Shared and static library alike: attach when the library is loaded.
__attribute__((constructor)) void AttachOnLoad() { LibraryAttach(nullptr, 1, nullptr); }
#endif

}  // namespace

extern "C" {

#if !(defined(_WIN32) && defined(__i386__))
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
#endif

// Function07 is a routine of its own rather than a jump through one slot: it
// picks one of the 36 transform slots from its selector at every call.
void QUORLIN_STDCALL Function07(const void *source, void *destination, uint32_t count,
                                const void *operand, uint32_t selector) {
  const uint32_t width = selector & 0xFFFF;
  const uint32_t operation = selector >> 16;
  if (width > 8 || kWidthTable[width] < 0) return;
  if (operation < QUORLIN_XOR || operation > QUORLIN_DEC) return;
  // Read now, not once: the slot holds whatever attach left there.
  const Routine routine = DispatchTable[QUORLIN_TRANSFORM_SLOT(kWidthTable[width], operation)];
  reinterpret_cast<TransformRoutine>(routine)(source, destination, count, operand);
}

// Function08 is no slot either: in the DLL it hands off to the scalar
// routine, natively it calls the masked compare the attach chose.
uint32_t QUORLIN_STDCALL Function08(const void *first, const void *second, uint32_t length,
                                    const uint32_t *mask) {
#if defined(_WIN32) && defined(__i386__)
  return MaskedCompareScalar(first, second, length, mask);
#else
  return MaskedCompareChosen(first, second, length, mask);
#endif
}

int32_t QUORLIN_REGCALL Function09(const void *pattern, const void *string) {
  return StringPosition(pattern, string);
}

}  // extern "C"
