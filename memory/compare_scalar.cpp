// Whole words of the machine's width (4 bytes in the DLL, 8 natively), 32
// bytes to a step, leaving at the first step that holds a difference (in the
// DLL, long runs of steps share their loads with the x87 unit: compare_x87.h).
// The words after the last whole step end with one word that ends at the
// range's end, overlapping the one before, so exactly the count bytes of each
// range are read.
#include "memory/compare.h"
#include "memory/compare_words.h"
#include "memory/compare_x87.h"
#include "scalar/forms.h"

namespace {

using Word = uintptr_t;
constexpr uint32_t kWord = sizeof(Word);
constexpr uint32_t kStep = 32;

}  // namespace

extern "C" uint8_t QUORLIN_REGCALL CompareScalar(const void *first, const void *second,
                                                 uint32_t count) {
  if (count == 0) return 0;
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  if (count < kWord) return EqualBelow8(a, b, count);
  uint32_t at = 0;
#if QUORLIN_I386_FORMS
  if (count >= kX87CompareFrom * kStep) {
    if (!LongRunEqual(a, b, count / kStep)) return 0;
    at = count / kStep * kStep;
  }
#endif
  for (; count - at >= kStep; at += kStep) {
    if (Diff32Bytes(a, b, at) != 0) return 0;
  }
  for (; count - at > kWord; at += kWord) {
    if (DiffAt<Word>(a, b, at) != 0) return 0;
  }
  return DiffAt<Word>(a, b, count - kWord) == 0;
}
