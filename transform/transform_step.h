// One element's step, shared by the scalar routines and by the tails of the
// vector ones, so that a tail gives the scalar result by construction.
//
// Everything here has internal linkage and is always inlined: a copy emitted
// out of line in a vector file would be compiled with that file's
// instruction sets, and a shared (merged) copy could end up serving the
// scalar routines of the DLL, which must run without MMX or SSE2.
#ifndef QUORLIN_TRANSFORM_TRANSFORM_STEP_H
#define QUORLIN_TRANSFORM_TRANSFORM_STEP_H

#include <stdint.h>

#define QUORLIN_STEP static inline __attribute__((always_inline))

namespace quorlin_transform {

// In operation-index order (index 1 is kXor).
enum class Op { kXor, kAdd, kSub, kRol, kRor, kNeg, kNot, kInc, kDec };

template <typename T>
QUORLIN_STEP T Load(const uint8_t *p) {
  T value;
  __builtin_memcpy(&value, p, sizeof value);  // little-endian, any alignment
  return value;
}

template <typename T>
QUORLIN_STEP void Store(uint8_t *p, T value) {
  __builtin_memcpy(p, &value, sizeof value);
}

// What the operation takes from the operand: the element-wide value k, the
// rotate count (first byte mod 32, at every width, 8 bytes included), or
// nothing, in which case the operand is not read at all.
template <Op op, typename T>
QUORLIN_STEP T Key(const void *operand) {
  if constexpr (op == Op::kXor || op == Op::kAdd || op == Op::kSub) {
    return Load<T>(static_cast<const uint8_t *>(operand));
  } else if constexpr (op == Op::kRol || op == Op::kRor) {
    return static_cast<T>(*static_cast<const uint8_t *>(operand) % 32);
  } else {
    return 0;
  }
}

template <typename T>
QUORLIN_STEP T RotateLeft(T e, unsigned c) {
  constexpr unsigned kBits = 8 * sizeof(T);
  c %= kBits;  // a count below 32 still reaches the width of a narrow element
  return static_cast<T>(e << c | e >> ((kBits - c) % kBits));
}

// k is the key of Key<op, T>. Elements narrower than int are promoted, so
// every result is cut back to T.
template <Op op, typename T>
QUORLIN_STEP T Apply(T e, T k) {
  if constexpr (op == Op::kXor) {
    return static_cast<T>(e ^ k);
  } else if constexpr (op == Op::kAdd) {
    return static_cast<T>(e + k);
  } else if constexpr (op == Op::kSub) {
    return static_cast<T>(e - k);
  } else if constexpr (op == Op::kRol) {
    return RotateLeft<T>(e, static_cast<unsigned>(k));
  } else if constexpr (op == Op::kRor) {
    return RotateLeft<T>(e, 8 * sizeof(T) - static_cast<unsigned>(k));
  } else if constexpr (op == Op::kNeg) {
    return static_cast<T>(0u - e);
  } else if constexpr (op == Op::kNot) {
    return static_cast<T>(~e);
  } else if constexpr (op == Op::kInc) {
    return static_cast<T>(e + 1u);
  } else {
    static_assert(op == Op::kDec);
    return static_cast<T>(e - 1u);
  }
}

// n elements from the lowest offset up, each stored before the next is read.
template <Op op, typename T>
QUORLIN_STEP void ApplyElements(const uint8_t *source, uint8_t *destination, uint32_t n, T k) {
  for (uint32_t i = 0; i < n; ++i) {
    Store<T>(destination + sizeof(T) * i, Apply<op, T>(Load<T>(source + sizeof(T) * i), k));
  }
}

// The element-wide value k repeated across 32 bits: 0xFFFFFFFF divided by
// the element's largest value is 0x01010101, 0x00010001 or 1.
template <typename T>
QUORLIN_STEP uint32_t Replicate32(T k) {
  static_assert(sizeof(T) <= 4, "an 8-byte value does not fit");
  return static_cast<uint32_t>(k) * (0xFFFFFFFFu / static_cast<T>(~T{0}));
}

}  // namespace quorlin_transform

#endif
