// The one shape of every MMX and SSE2 transform: whole blocks of S bytes in
// vector registers, then the elements behind them one at a time with the
// scalar step. S is a multiple of every element width, so blocks hold whole
// elements only and blocks plus tail cover exactly count / w elements.
#ifndef QUORLIN_TRANSFORM_TRANSFORM_VECTOR_H
#define QUORLIN_TRANSFORM_TRANSFORM_VECTOR_H

#include <stdint.h>

#include "transform/transform_step.h"

namespace quorlin_transform {

// 1 in every lane of width 1, 2, 4 and 8 bytes, for INC and DEC (defined
// out of line, so that the routines read this table rather than a copy the
// compiler made of it).
alignas(16) extern const uint64_t kIncrement[4][2];

template <typename T>
QUORLIN_STEP const uint64_t *IncrementLanes() {
  return kIncrement[sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : sizeof(T) == 4 ? 2 : 3];
}

// INC and DEC are ADD and SUB of the increment constant, lane by lane.
constexpr bool Adds(Op op) { return op == Op::kAdd || op == Op::kInc; }
constexpr bool Subtracts(Op op) { return op == Op::kSub || op == Op::kDec; }
constexpr bool TakesIncrement(Op op) { return op == Op::kInc || op == Op::kDec; }

// Blocks(source, destination, blocks, k) runs blocks >= 1 whole blocks.
template <Op op, typename T, uint32_t S, void (*Blocks)(const uint8_t *, uint8_t *, uint32_t, T)>
QUORLIN_STEP void Vector(const void *source, void *destination, uint32_t count,
                         const void *operand) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  const T k = Key<op, T>(operand);
  const uint32_t blocks = count / S;
  // No block, no vector instruction: short counts cost no register set-up.
  if (blocks != 0) Blocks(s, d, blocks, k);
  const uint32_t done = S * blocks;
  ApplyElements<op, T>(s + done, d + done, (count - done) / sizeof(T), k);
}

// The native build's shape: Blocks(source, destination, whole, k) covers all
// `whole` bytes of elements (whole >= S) with blocks of S, the last one
// ending at the last element and overlapping the one before it; whole
// elements only, so count % w bytes stay untouched. Fewer than S bytes go
// the scalar way.
template <Op op, typename T, uint32_t S, void (*Blocks)(const uint8_t *, uint8_t *, uint32_t, T)>
QUORLIN_STEP void Overlapping(const void *source, void *destination, uint32_t count,
                              const void *operand) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  const T k = Key<op, T>(operand);
  const uint32_t whole = count / sizeof(T) * sizeof(T);
  if (whole >= S) {
    Blocks(s, d, whole, k);
  } else {
    ApplyScalar<op, T>(s, d, whole, k);
  }
}

}  // namespace quorlin_transform

#define QUORLIN_OVERLAPPING_ROUTINE(name, op, T, S, Blocks)                            \
  extern "C" void name(const void *source, void *destination, uint32_t count,          \
                       const void *operand) {                                          \
    using namespace quorlin_transform;                                                 \
    Overlapping<Op::op, T, S, Blocks<Op::op, T>>(source, destination, count, operand); \
  }

// Defines the C routine `name`: the shape with blocks of S bytes run by
// Blocks<op, T>.
#define QUORLIN_VECTOR_ROUTINE(name, op, T, S, Blocks)                            \
  extern "C" void name(const void *source, void *destination, uint32_t count,     \
                       const void *operand) {                                     \
    using namespace quorlin_transform;                                            \
    Vector<Op::op, T, S, Blocks<Op::op, T>>(source, destination, count, operand); \
  }

#endif
