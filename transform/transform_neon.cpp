// All nine operations at every width on 32-byte blocks of two NEON
// registers, in the native build's one shape (transform_vector.h): blocks
// from offset 0, two to a step, and one more that ends at the last element.
// AArch64 only.
#if defined(__aarch64__)
#include <arm_neon.h>

#include "transform/transform.h"
#include "transform/transform_vector.h"

namespace quorlin_transform {
namespace {

// A 32-byte block.
struct Pair {
  uint8x16_t low, high;
};

// What a block needs, set up once per call: the key in every lane, or a
// rotate's two shift counts (USHL shifts right by a negative count, and by
// the element width or more to 0, so a rotate by 0 needs no case).
struct LanesNeon {
  uint8x16_t value;
  uint8x16_t left, right;  // rotates: per-lane signed counts, as the lanes' width
};

template <typename T>
QUORLIN_STEP uint8x16_t Broadcast(T k) {
  if constexpr (sizeof(T) == 1) return vdupq_n_u8(k);
  if constexpr (sizeof(T) == 2) return vreinterpretq_u8_u16(vdupq_n_u16(k));
  if constexpr (sizeof(T) == 4) return vreinterpretq_u8_u32(vdupq_n_u32(k));
  if constexpr (sizeof(T) == 8) return vreinterpretq_u8_u64(vdupq_n_u64(k));
}

// A shift count in every lane of T's width.
template <typename T>
QUORLIN_STEP uint8x16_t Counts(int c) {
  if constexpr (sizeof(T) == 1) return vreinterpretq_u8_s8(vdupq_n_s8(static_cast<int8_t>(c)));
  if constexpr (sizeof(T) == 2) return vreinterpretq_u8_s16(vdupq_n_s16(static_cast<int16_t>(c)));
  if constexpr (sizeof(T) == 4) return vreinterpretq_u8_s32(vdupq_n_s32(c));
  if constexpr (sizeof(T) == 8) return vreinterpretq_u8_s64(vdupq_n_s64(c));
}

template <typename T>
QUORLIN_STEP uint8x16_t Shift(uint8x16_t x, uint8x16_t c) {
  if constexpr (sizeof(T) == 1) return vshlq_u8(x, vreinterpretq_s8_u8(c));
  if constexpr (sizeof(T) == 2) {
    return vreinterpretq_u8_u16(vshlq_u16(vreinterpretq_u16_u8(x), vreinterpretq_s16_u8(c)));
  }
  if constexpr (sizeof(T) == 4) {
    return vreinterpretq_u8_u32(vshlq_u32(vreinterpretq_u32_u8(x), vreinterpretq_s32_u8(c)));
  }
  if constexpr (sizeof(T) == 8) {
    return vreinterpretq_u8_u64(vshlq_u64(vreinterpretq_u64_u8(x), vreinterpretq_s64_u8(c)));
  }
}

template <typename T, bool subtract>
QUORLIN_STEP uint8x16_t AddNeon(uint8x16_t a, uint8x16_t b) {
  if constexpr (sizeof(T) == 1) return subtract ? vsubq_u8(a, b) : vaddq_u8(a, b);
  if constexpr (sizeof(T) == 2) {
    const uint16x8_t x = vreinterpretq_u16_u8(a), y = vreinterpretq_u16_u8(b);
    return vreinterpretq_u8_u16(subtract ? vsubq_u16(x, y) : vaddq_u16(x, y));
  }
  if constexpr (sizeof(T) == 4) {
    const uint32x4_t x = vreinterpretq_u32_u8(a), y = vreinterpretq_u32_u8(b);
    return vreinterpretq_u8_u32(subtract ? vsubq_u32(x, y) : vaddq_u32(x, y));
  }
  if constexpr (sizeof(T) == 8) {
    const uint64x2_t x = vreinterpretq_u64_u8(a), y = vreinterpretq_u64_u8(b);
    return vreinterpretq_u8_u64(subtract ? vsubq_u64(x, y) : vaddq_u64(x, y));
  }
}

template <typename T>
QUORLIN_STEP uint8x16_t NegNeon(uint8x16_t x) {
  if constexpr (sizeof(T) == 1) return vreinterpretq_u8_s8(vnegq_s8(vreinterpretq_s8_u8(x)));
  if constexpr (sizeof(T) == 2) return vreinterpretq_u8_s16(vnegq_s16(vreinterpretq_s16_u8(x)));
  if constexpr (sizeof(T) == 4) return vreinterpretq_u8_s32(vnegq_s32(vreinterpretq_s32_u8(x)));
  if constexpr (sizeof(T) == 8) return vreinterpretq_u8_s64(vnegq_s64(vreinterpretq_s64_u8(x)));
}

template <Op op, typename T>
QUORLIN_STEP LanesNeon MakeLanesNeon(T k) {
  constexpr int kBits = 8 * sizeof(T);
  LanesNeon lanes{};
  if constexpr (op == Op::kRol || op == Op::kRor) {
    const int left = static_cast<int>(LeftCount<op, T>(k));
    lanes.left = Counts<T>(left);
    lanes.right = Counts<T>(left - kBits);
  } else if constexpr (TakesIncrement(op)) {
    lanes.value = Broadcast<T>(T{1});
  } else if constexpr (op == Op::kXor || op == Op::kAdd || op == Op::kSub) {
    lanes.value = Broadcast<T>(k);
  }
  return lanes;
}

template <Op op, typename T>
QUORLIN_STEP uint8x16_t CombineNeon(uint8x16_t x, const LanesNeon &lanes) {
  if constexpr (op == Op::kXor) {
    return veorq_u8(x, lanes.value);
  } else if constexpr (op == Op::kNot) {
    return vmvnq_u8(x);
  } else if constexpr (Adds(op)) {
    return AddNeon<T, false>(x, lanes.value);
  } else if constexpr (Subtracts(op)) {
    return AddNeon<T, true>(x, lanes.value);
  } else if constexpr (op == Op::kNeg) {
    return NegNeon<T>(x);
  } else {
    static_assert(op == Op::kRol || op == Op::kRor);
    return vorrq_u8(Shift<T>(x, lanes.left), Shift<T>(x, lanes.right));
  }
}

template <Op op, typename T>
QUORLIN_STEP Pair CombinePair(Pair p, const LanesNeon &lanes) {
  return {CombineNeon<op, T>(p.low, lanes), CombineNeon<op, T>(p.high, lanes)};
}

QUORLIN_STEP Pair LoadPair(const uint8_t *p) { return {vld1q_u8(p), vld1q_u8(p + 16)}; }

QUORLIN_STEP void StorePair(uint8_t *p, Pair v) {
  vst1q_u8(p, v.low);
  vst1q_u8(p + 16, v.high);
}

// whole >= 32 bytes of elements: blocks from offset 0, two at a time, and
// one more that ends at the last element, overlapping the block before it.
// That last block is read before anything is stored, so in place its
// overlap is transformed from the source bytes, as the blocks before it are.
template <Op op, typename T>
QUORLIN_STEP void BlocksNeon(const uint8_t *s, uint8_t *d, uint32_t whole, T k) {
  const LanesNeon lanes = MakeLanesNeon<op, T>(k);
  const uint32_t last = whole - 32;
  const Pair final_block = LoadPair(s + last);
  const uint8_t *from = s;
  uint8_t *to = d;
  const uint8_t *const stop = s + last;
  for (; from + 32 <= stop; from += 64, to += 64) {
    const Pair a = LoadPair(from), b = LoadPair(from + 32);
    StorePair(to, CombinePair<op, T>(a, lanes));
    StorePair(to + 32, CombinePair<op, T>(b, lanes));
  }
  if (from < stop) StorePair(to, CombinePair<op, T>(LoadPair(from), lanes));
  StorePair(d + last, CombinePair<op, T>(final_block, lanes));
}

}  // namespace
}  // namespace quorlin_transform

#define NEON(name, op, T) QUORLIN_OVERLAPPING_ROUTINE(name, op, T, 32, BlocksNeon)

NEON(XorBNeon, kXor, uint8_t)
NEON(AddBNeon, kAdd, uint8_t)
NEON(SubBNeon, kSub, uint8_t)
NEON(RolBNeon, kRol, uint8_t)
NEON(RorBNeon, kRor, uint8_t)
NEON(NegBNeon, kNeg, uint8_t)
NEON(NotBNeon, kNot, uint8_t)
NEON(IncBNeon, kInc, uint8_t)
NEON(DecBNeon, kDec, uint8_t)

NEON(XorWNeon, kXor, uint16_t)
NEON(AddWNeon, kAdd, uint16_t)
NEON(SubWNeon, kSub, uint16_t)
NEON(RolWNeon, kRol, uint16_t)
NEON(RorWNeon, kRor, uint16_t)
NEON(NegWNeon, kNeg, uint16_t)
NEON(NotWNeon, kNot, uint16_t)
NEON(IncWNeon, kInc, uint16_t)
NEON(DecWNeon, kDec, uint16_t)

NEON(XorDNeon, kXor, uint32_t)
NEON(AddDNeon, kAdd, uint32_t)
NEON(SubDNeon, kSub, uint32_t)
NEON(RolDNeon, kRol, uint32_t)
NEON(RorDNeon, kRor, uint32_t)
NEON(NegDNeon, kNeg, uint32_t)
NEON(NotDNeon, kNot, uint32_t)
NEON(IncDNeon, kInc, uint32_t)
NEON(DecDNeon, kDec, uint32_t)

NEON(XorQNeon, kXor, uint64_t)
NEON(AddQNeon, kAdd, uint64_t)
NEON(SubQNeon, kSub, uint64_t)
NEON(RolQNeon, kRol, uint64_t)
NEON(RorQNeon, kRor, uint64_t)
NEON(NegQNeon, kNeg, uint64_t)
NEON(NotQNeon, kNot, uint64_t)
NEON(IncQNeon, kInc, uint64_t)
NEON(DecQNeon, kDec, uint64_t)
#endif
