#include <emmintrin.h>

#include "memory/move.h"
#include "memory/move_units.h"

namespace {

// The low half of an XMM register; the upper half is never stored.
struct Sse2Unit {
  using Unit = __m128i;
  static QUORLIN_ALWAYS_INLINE Unit Load(const uint8_t *p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
  }
  static QUORLIN_ALWAYS_INLINE void Store(uint8_t *p, Unit unit) {
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), unit);
  }
};

}  // namespace

extern "C" void QUORLIN_REGCALL MoveSse2(const void *source, void *destination, uint32_t count) {
  MoveUnits<Sse2Unit>(source, destination, count);
}
