// All nine operations at every width on 32-byte blocks (native build only).
#include <immintrin.h>

#include "transform/transform.h"
#include "transform/transform_vector.h"

namespace quorlin_transform {
namespace {

// What a block needs, set up once per call: the broadcast key, the
// increment constant or all ones, or a rotate's two shift counts.
struct LanesAvx2 {
  __m256i value;
  __m128i left, right;            // rotates: left + right is the element width
  __m256i left_mask, right_mask;  // byte rotates: the bits each 16-bit shift keeps
};

template <typename T, bool subtract>
QUORLIN_STEP __m256i AddAvx2(__m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1) return subtract ? _mm256_sub_epi8(a, b) : _mm256_add_epi8(a, b);
  if constexpr (sizeof(T) == 2) return subtract ? _mm256_sub_epi16(a, b) : _mm256_add_epi16(a, b);
  if constexpr (sizeof(T) == 4) return subtract ? _mm256_sub_epi32(a, b) : _mm256_add_epi32(a, b);
  if constexpr (sizeof(T) == 8) return subtract ? _mm256_sub_epi64(a, b) : _mm256_add_epi64(a, b);
}

// Bytes have no shift of their own: they shift as 16-bit lanes, and the bits
// that crossed into the neighbouring byte are masked off.
template <typename T>
QUORLIN_STEP __m256i ShiftLeftAvx2(__m256i x, __m128i count) {
  if constexpr (sizeof(T) <= 2) return _mm256_sll_epi16(x, count);
  if constexpr (sizeof(T) == 4) return _mm256_sll_epi32(x, count);
  if constexpr (sizeof(T) == 8) return _mm256_sll_epi64(x, count);
}

template <typename T>
QUORLIN_STEP __m256i ShiftRightAvx2(__m256i x, __m128i count) {
  if constexpr (sizeof(T) <= 2) return _mm256_srl_epi16(x, count);
  if constexpr (sizeof(T) == 4) return _mm256_srl_epi32(x, count);
  if constexpr (sizeof(T) == 8) return _mm256_srl_epi64(x, count);
}

template <Op op, typename T>
QUORLIN_STEP LanesAvx2 MakeLanesAvx2(T k) {
  constexpr unsigned kBits = 8 * sizeof(T);
  LanesAvx2 lanes{};
  if constexpr (op == Op::kRol || op == Op::kRor) {
    const unsigned left = LeftCount<op, T>(k);
    // A shift by the full width gives 0, so a rotate by 0 needs no case.
    lanes.left = _mm_cvtsi32_si128(static_cast<int>(left));
    lanes.right = _mm_cvtsi32_si128(static_cast<int>(kBits - left));
    if constexpr (sizeof(T) == 1) {
      lanes.left_mask = _mm256_set1_epi8(static_cast<char>(0xFFu << left));
      lanes.right_mask = _mm256_set1_epi8(static_cast<char>(0xFFu >> (kBits - left)));
    }
  } else if constexpr (TakesIncrement(op)) {
    lanes.value = _mm256_broadcastq_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(IncrementLanes<T>())));
  } else if constexpr (op == Op::kNot) {
    lanes.value = _mm256_set1_epi32(-1);
  } else if constexpr (sizeof(T) == 8) {
    lanes.value = _mm256_set1_epi64x(static_cast<long long>(k));
  } else {
    lanes.value = _mm256_set1_epi32(static_cast<int>(Replicate32<T>(k)));
  }
  return lanes;
}

template <Op op, typename T>
QUORLIN_STEP __m256i CombineAvx2(__m256i x, const LanesAvx2 &lanes) {
  if constexpr (op == Op::kXor || op == Op::kNot) {
    return _mm256_xor_si256(x, lanes.value);
  } else if constexpr (Adds(op)) {
    return AddAvx2<T, false>(x, lanes.value);
  } else if constexpr (Subtracts(op)) {
    return AddAvx2<T, true>(x, lanes.value);
  } else if constexpr (op == Op::kNeg) {
    return AddAvx2<T, true>(_mm256_setzero_si256(), x);
  } else if constexpr (sizeof(T) == 1) {
    return _mm256_or_si256(_mm256_and_si256(ShiftLeftAvx2<T>(x, lanes.left), lanes.left_mask),
                           _mm256_and_si256(ShiftRightAvx2<T>(x, lanes.right), lanes.right_mask));
  } else {
    static_assert(op == Op::kRol || op == Op::kRor);
    return _mm256_or_si256(ShiftLeftAvx2<T>(x, lanes.left), ShiftRightAvx2<T>(x, lanes.right));
  }
}

QUORLIN_STEP __m256i LoadAvx2(const uint8_t *p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

QUORLIN_STEP void StoreAvx2(uint8_t *p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// whole >= 32 bytes of elements: blocks from offset 0, two at a time, and
// one more that ends at the last element, overlapping the block before it.
// That last block is read before anything is stored, so in place its
// overlap is transformed from the source bytes, as the blocks before it are.
template <Op op, typename T>
QUORLIN_STEP void BlocksAvx2(const uint8_t *s, uint8_t *d, uint32_t whole, T k) {
  const LanesAvx2 lanes = MakeLanesAvx2<op, T>(k);
  const uint32_t last = whole - 32;
  const __m256i final_block = LoadAvx2(s + last);
  uint32_t at = 0;
  for (; at + 32 <= last; at += 64) {
    const __m256i a = LoadAvx2(s + at), b = LoadAvx2(s + at + 32);
    StoreAvx2(d + at, CombineAvx2<op, T>(a, lanes));
    StoreAvx2(d + at + 32, CombineAvx2<op, T>(b, lanes));
  }
  if (at < last) StoreAvx2(d + at, CombineAvx2<op, T>(LoadAvx2(s + at), lanes));
  StoreAvx2(d + last, CombineAvx2<op, T>(final_block, lanes));
}

}  // namespace
}  // namespace quorlin_transform

#define AVX2(name, op, T) QUORLIN_OVERLAPPING_ROUTINE(name, op, T, 32, BlocksAvx2)

AVX2(XorBAvx2, kXor, uint8_t)
AVX2(AddBAvx2, kAdd, uint8_t)
AVX2(SubBAvx2, kSub, uint8_t)
AVX2(RolBAvx2, kRol, uint8_t)
AVX2(RorBAvx2, kRor, uint8_t)
AVX2(NegBAvx2, kNeg, uint8_t)
AVX2(NotBAvx2, kNot, uint8_t)
AVX2(IncBAvx2, kInc, uint8_t)
AVX2(DecBAvx2, kDec, uint8_t)

AVX2(XorWAvx2, kXor, uint16_t)
AVX2(AddWAvx2, kAdd, uint16_t)
AVX2(SubWAvx2, kSub, uint16_t)
AVX2(RolWAvx2, kRol, uint16_t)
AVX2(RorWAvx2, kRor, uint16_t)
AVX2(NegWAvx2, kNeg, uint16_t)
AVX2(NotWAvx2, kNot, uint16_t)
AVX2(IncWAvx2, kInc, uint16_t)
AVX2(DecWAvx2, kDec, uint16_t)

AVX2(XorDAvx2, kXor, uint32_t)
AVX2(AddDAvx2, kAdd, uint32_t)
AVX2(SubDAvx2, kSub, uint32_t)
AVX2(RolDAvx2, kRol, uint32_t)
AVX2(RorDAvx2, kRor, uint32_t)
AVX2(NegDAvx2, kNeg, uint32_t)
AVX2(NotDAvx2, kNot, uint32_t)
AVX2(IncDAvx2, kInc, uint32_t)
AVX2(DecDAvx2, kDec, uint32_t)

AVX2(XorQAvx2, kXor, uint64_t)
AVX2(AddQAvx2, kAdd, uint64_t)
AVX2(SubQAvx2, kSub, uint64_t)
AVX2(RolQAvx2, kRol, uint64_t)
AVX2(RorQAvx2, kRor, uint64_t)
AVX2(NegQAvx2, kNeg, uint64_t)
AVX2(NotQAvx2, kNot, uint64_t)
AVX2(IncQAvx2, kInc, uint64_t)
AVX2(DecQAvx2, kDec, uint64_t)
