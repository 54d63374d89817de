/*
 * Runs XOR, ADD, SUB, INC and DEC over 16-byte blocks of 1-, 2- and 4-byte elements. Vector
 * divides the count, calls BlocksSse2 only when at least one block fits, and finishes the
 * remaining elements with the scalar step. BlocksSse2 fills one register with the key or increment
 * in every lane, and CombineSse2 applies it to each block.
 */
#include <emmintrin.h>

#include "transform/transform.h"
#include "transform/transform_vector.h"

namespace quorlin_transform {
namespace {

// Lanes wrap separately, as the scalar step does: in bytes 0xFF + 1 gives 0x00 and carries nothing
// into the next lane.
template <Op op, typename T>
QUORLIN_STEP __m128i CombineSse2(__m128i x, __m128i lanes) {
  static_assert(sizeof(T) <= 4, "no SSE2 routine for 8-byte elements");
  if constexpr (op == Op::kXor) {
    return _mm_xor_si128(x, lanes);
  } else if constexpr (Adds(op) && sizeof(T) == 1) {
    return _mm_add_epi8(x, lanes);
  } else if constexpr (Adds(op) && sizeof(T) == 2) {
    return _mm_add_epi16(x, lanes);
  } else if constexpr (Adds(op)) {
    return _mm_add_epi32(x, lanes);
  } else if constexpr (sizeof(T) == 1) {
    return _mm_sub_epi8(x, lanes);
  } else if constexpr (sizeof(T) == 2) {
    return _mm_sub_epi16(x, lanes);
  } else {
    static_assert(Subtracts(op), "no SSE2 routine for this operation");
    return _mm_sub_epi32(x, lanes);
  }
}

// The increment constants are aligned for an aligned load, but GCC for
// 32-bit Windows loads even a known-aligned vector with MOVDQU: name the
// instruction.
QUORLIN_STEP __m128i LoadAlignedSse2(const uint64_t *p) {
  // MOVDQA faults unless the address is a multiple of 16; each 16-byte row of the aligned table
  // meets that.
  __m128i v;
  __asm__("movdqa %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const __m128i *>(p)));
  return v;
}

template <Op op, typename T>
QUORLIN_STEP void BlocksSse2(const uint8_t *s, uint8_t *d, uint32_t blocks, T k) {
  __m128i lanes;
  if constexpr (TakesIncrement(op)) {
    lanes = LoadAlignedSse2(IncrementLanes<T>());
  } else {
    // A 2-byte key 0x1234 becomes 0x12341234, then fills all four 32-bit lanes.
    lanes = _mm_set1_epi32(static_cast<int>(Replicate32<T>(k)));
  }
  for (uint32_t i = 0; i < blocks; ++i) {
    // Neither buffer need be aligned. As blocks is count / 16, the offset 16 * i stays below count
    // and cannot wrap.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16 * i), CombineSse2<op, T>(x, lanes));
  }
}

}  // namespace
}  // namespace quorlin_transform

#define SSE2(name, op, T) QUORLIN_VECTOR_ROUTINE(name, op, T, 16, BlocksSse2)

SSE2(XorBSse2, kXor, uint8_t)
SSE2(AddBSse2, kAdd, uint8_t)
SSE2(SubBSse2, kSub, uint8_t)
SSE2(IncBSse2, kInc, uint8_t)
SSE2(DecBSse2, kDec, uint8_t)
SSE2(XorWSse2, kXor, uint16_t)
SSE2(AddWSse2, kAdd, uint16_t)
SSE2(SubWSse2, kSub, uint16_t)
SSE2(IncWSse2, kInc, uint16_t)
SSE2(DecWSse2, kDec, uint16_t)
SSE2(XorDSse2, kXor, uint32_t)
SSE2(AddDSse2, kAdd, uint32_t)
SSE2(SubDSse2, kSub, uint32_t)
SSE2(IncDSse2, kInc, uint32_t)
SSE2(DecDSse2, kDec, uint32_t)
