// All nine operations at every width on 64-byte blocks (native build only):
// AVX-512F, with AVX-512BW for the byte and 16-bit lanes.

#include "arch/x86/avx512_intrinsics.h"
#include "transform/transform.h"
#include "transform/transform_vector.h"

namespace quorlin_transform {
namespace {

// What a block needs, set up once per call: the broadcast key, the
// increment constant or all ones, or a rotate's counts.
struct LanesAvx512 {
  __m512i value;
  __m512i left_lanes;   // 4- and 8-byte rotates: the left count in every lane
  __m128i left, right;  // 1- and 2-byte rotates: left + right is the element width
  __m512i left_mask;    // byte rotates: the bits the 16-bit left shift keeps
};

template <typename T, bool subtract>
QUORLIN_STEP __m512i AddAvx512(__m512i a, __m512i b) {
  if constexpr (sizeof(T) == 1) return subtract ? _mm512_sub_epi8(a, b) : _mm512_add_epi8(a, b);
  if constexpr (sizeof(T) == 2) return subtract ? _mm512_sub_epi16(a, b) : _mm512_add_epi16(a, b);
  if constexpr (sizeof(T) == 4) return subtract ? _mm512_sub_epi32(a, b) : _mm512_add_epi32(a, b);
  if constexpr (sizeof(T) == 8) return subtract ? _mm512_sub_epi64(a, b) : _mm512_add_epi64(a, b);
}

template <Op op, typename T>
QUORLIN_STEP LanesAvx512 MakeLanesAvx512(T k) {
  constexpr unsigned kBits = 8 * sizeof(T);
  LanesAvx512 lanes{};
  if constexpr (op == Op::kRol || op == Op::kRor) {
    const unsigned left = LeftCount<op, T>(k);
    if constexpr (sizeof(T) >= 4) {
      lanes.left_lanes = _mm512_set1_epi32(static_cast<int>(left));
    } else {
      // A shift by the full width gives 0, so a rotate by 0 needs no case.
      lanes.left = _mm_cvtsi32_si128(static_cast<int>(left));
      lanes.right = _mm_cvtsi32_si128(static_cast<int>(kBits - left));
      lanes.left_mask = _mm512_set1_epi8(static_cast<char>(0xFFu << left));
    }
  } else if constexpr (TakesIncrement(op)) {
    lanes.value = _mm512_set1_epi64(static_cast<long long>(IncrementLanes<T>()[0]));
  } else if constexpr (op == Op::kNot) {
    lanes.value = _mm512_set1_epi32(-1);
  } else if constexpr (sizeof(T) == 8) {
    lanes.value = _mm512_set1_epi64(static_cast<long long>(k));
  } else {
    lanes.value = _mm512_set1_epi32(static_cast<int>(Replicate32<T>(k)));
  }
  return lanes;
}

template <Op op, typename T>
QUORLIN_STEP __m512i CombineAvx512(__m512i x, const LanesAvx512 &lanes) {
  if constexpr (op == Op::kXor || op == Op::kNot) {
    return _mm512_xor_si512(x, lanes.value);
  } else if constexpr (Adds(op)) {
    return AddAvx512<T, false>(x, lanes.value);
  } else if constexpr (Subtracts(op)) {
    return AddAvx512<T, true>(x, lanes.value);
  } else if constexpr (op == Op::kNeg) {
    return AddAvx512<T, true>(_mm512_setzero_si512(), x);
  } else if constexpr (sizeof(T) == 8) {
    return _mm512_rolv_epi64(x, lanes.left_lanes);  // the count's upper half is 0
  } else if constexpr (sizeof(T) == 4) {
    return _mm512_rolv_epi32(x, lanes.left_lanes);
  } else if constexpr (sizeof(T) == 2) {
    return _mm512_or_si512(_mm512_sll_epi16(x, lanes.left), _mm512_srl_epi16(x, lanes.right));
  } else {
    // Bytes have no shift of their own: they shift as 16-bit lanes, and each
    // byte takes its high bits from the left shift and its low bits from the
    // right one (0xE4: the mask picks the first shift, else the second).
    static_assert(op == Op::kRol || op == Op::kRor);
    return _mm512_ternarylogic_epi32(_mm512_sll_epi16(x, lanes.left),
                                     _mm512_srl_epi16(x, lanes.right), lanes.left_mask, 0xE4);
  }
}

QUORLIN_STEP __m512i LoadAvx512(const uint8_t *p) { return _mm512_loadu_si512(p); }

QUORLIN_STEP void StoreAvx512(uint8_t *p, __m512i v) { _mm512_storeu_si512(p, v); }

// whole >= 64 bytes of elements: blocks from offset 0, two at a time, and
// one more that ends at the last element, overlapping the block before it.
// From kAlignFrom bytes on, the blocks after the first are placed so that
// their stores fill whole cache lines of the destination (a 64-byte store
// across two lines costs two); below it the one or two stores that this
// would add cost more than the split stores they save. Every block that
// overlaps one stored before it is read before that store, so in place the
// overlaps are transformed from the source bytes, as the other blocks are.
constexpr uint32_t kAlignFrom = 512;

template <Op op, typename T>
QUORLIN_STEP void BlocksAvx512(const uint8_t *s, uint8_t *d, uint32_t whole,
                               const LanesAvx512 &lanes) {
  const uint32_t last = whole - 64;
  const __m512i final_block = LoadAvx512(s + last);
  uint32_t at = 0;
  if (whole >= kAlignFrom) {
    // The first offset at a line boundary of the destination, in whole elements.
    at = (64 - (reinterpret_cast<uintptr_t>(d) & 63)) / sizeof(T) * sizeof(T);
    if (at != 0 && at != 64) {
      const __m512i head = LoadAvx512(s), next = LoadAvx512(s + at);
      StoreAvx512(d, CombineAvx512<op, T>(head, lanes));
      StoreAvx512(d + at, CombineAvx512<op, T>(next, lanes));
      at += 64;
    } else {
      at = 0;
    }
  }
  for (; at + 64 <= last; at += 128) {
    const __m512i a = LoadAvx512(s + at), b = LoadAvx512(s + at + 64);
    StoreAvx512(d + at, CombineAvx512<op, T>(a, lanes));
    StoreAvx512(d + at + 64, CombineAvx512<op, T>(b, lanes));
  }
  if (at < last) StoreAvx512(d + at, CombineAvx512<op, T>(LoadAvx512(s + at), lanes));
  StoreAvx512(d + last, CombineAvx512<op, T>(final_block, lanes));
}

// Every count the vector way: fewer than 64 bytes of elements are one
// masked load and one masked store of exactly those bytes. A masked-off
// byte is neither read nor written (nor can it fault), so this reaches no
// byte past the last element.
template <Op op, typename T>
QUORLIN_STEP void TransformAvx512(const void *source, void *destination, uint32_t count,
                                  const void *operand) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  const uint32_t whole = count / sizeof(T) * sizeof(T);
  const LanesAvx512 lanes = MakeLanesAvx512<op, T>(Key<op, T>(operand));
  if (whole >= 64) {
    BlocksAvx512<op, T>(s, d, whole, lanes);
  } else if (whole != 0) {
    const __mmask64 bytes = ~uint64_t{0} >> (64 - whole);
    const __m512i x = _mm512_maskz_loadu_epi8(bytes, s);
    _mm512_mask_storeu_epi8(d, bytes, CombineAvx512<op, T>(x, lanes));
  }
}

}  // namespace
}  // namespace quorlin_transform

#define AVX512(name, op, T)                                                                      \
  extern "C" void name(const void *source, void *destination, uint32_t count,                    \
                       const void *operand) {                                                    \
    quorlin_transform::TransformAvx512<quorlin_transform::Op::op, T>(source, destination, count, \
                                                                     operand);                   \
  }

AVX512(XorBAvx512, kXor, uint8_t)
AVX512(AddBAvx512, kAdd, uint8_t)
AVX512(SubBAvx512, kSub, uint8_t)
AVX512(RolBAvx512, kRol, uint8_t)
AVX512(RorBAvx512, kRor, uint8_t)
AVX512(NegBAvx512, kNeg, uint8_t)
AVX512(NotBAvx512, kNot, uint8_t)
AVX512(IncBAvx512, kInc, uint8_t)
AVX512(DecBAvx512, kDec, uint8_t)

AVX512(XorWAvx512, kXor, uint16_t)
AVX512(AddWAvx512, kAdd, uint16_t)
AVX512(SubWAvx512, kSub, uint16_t)
AVX512(RolWAvx512, kRol, uint16_t)
AVX512(RorWAvx512, kRor, uint16_t)
AVX512(NegWAvx512, kNeg, uint16_t)
AVX512(NotWAvx512, kNot, uint16_t)
AVX512(IncWAvx512, kInc, uint16_t)
AVX512(DecWAvx512, kDec, uint16_t)

AVX512(XorDAvx512, kXor, uint32_t)
AVX512(AddDAvx512, kAdd, uint32_t)
AVX512(SubDAvx512, kSub, uint32_t)
AVX512(RolDAvx512, kRol, uint32_t)
AVX512(RorDAvx512, kRor, uint32_t)
AVX512(NegDAvx512, kNeg, uint32_t)
AVX512(NotDAvx512, kNot, uint32_t)
AVX512(IncDAvx512, kInc, uint32_t)
AVX512(DecDAvx512, kDec, uint32_t)

AVX512(XorQAvx512, kXor, uint64_t)
AVX512(AddQAvx512, kAdd, uint64_t)
AVX512(SubQAvx512, kSub, uint64_t)
AVX512(RolQAvx512, kRol, uint64_t)
AVX512(RorQAvx512, kRor, uint64_t)
AVX512(NegQAvx512, kNeg, uint64_t)
AVX512(NotQAvx512, kNot, uint64_t)
AVX512(IncQAvx512, kInc, uint64_t)
AVX512(DecQAvx512, kDec, uint64_t)
