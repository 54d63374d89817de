/*
 * Applies one of nine operations to each whole element of a buffer without vector instructions,
 * one exported C routine per operation and element width. A routine reads its key from the operand
 * once, then ApplyScalar walks the buffer upwards, loading each word or element before storing it,
 * so source and destination may be the same buffer. Bytes beyond the last whole element stay
 * untouched.
 */
#include "transform/transform.h"
#include "transform/transform_step.h"

namespace quorlin_transform {
namespace {

// With 2-byte elements and count 11 there are five elements: a 64-bit build does four as one word
// and the fifth alone, and byte 10 is left as it was.
template <Op op, typename T>
void Scalar(const void *source, void *destination, uint32_t count, const void *operand) {
  // Key runs even when count is 0, so XOR, ADD, SUB and the rotates need a readable operand
  // regardless.
  ApplyScalar<op, T>(static_cast<const uint8_t *>(source), static_cast<uint8_t *>(destination),
                     count, Key<op, T>(operand));
}

}  // namespace
}  // namespace quorlin_transform

#define SCALAR(name, op, T)                                                                       \
  extern "C" void name(const void *source, void *destination, uint32_t count,                     \
                       const void *operand) {                                                     \
    quorlin_transform::Scalar<quorlin_transform::Op::op, T>(source, destination, count, operand); \
  }

SCALAR(XorB, kXor, uint8_t)
SCALAR(AddB, kAdd, uint8_t)
SCALAR(SubB, kSub, uint8_t)
SCALAR(RolB, kRol, uint8_t)
SCALAR(RorB, kRor, uint8_t)
SCALAR(NegB, kNeg, uint8_t)
SCALAR(NotB, kNot, uint8_t)
SCALAR(IncB, kInc, uint8_t)
SCALAR(DecB, kDec, uint8_t)

SCALAR(XorW, kXor, uint16_t)
SCALAR(AddW, kAdd, uint16_t)
SCALAR(SubW, kSub, uint16_t)
SCALAR(RolW, kRol, uint16_t)
SCALAR(RorW, kRor, uint16_t)
SCALAR(NegW, kNeg, uint16_t)
SCALAR(NotW, kNot, uint16_t)
SCALAR(IncW, kInc, uint16_t)
SCALAR(DecW, kDec, uint16_t)

SCALAR(XorD, kXor, uint32_t)
SCALAR(AddD, kAdd, uint32_t)
SCALAR(SubD, kSub, uint32_t)
SCALAR(RolD, kRol, uint32_t)
SCALAR(RorD, kRor, uint32_t)
SCALAR(NegD, kNeg, uint32_t)
SCALAR(NotD, kNot, uint32_t)
SCALAR(IncD, kInc, uint32_t)
SCALAR(DecD, kDec, uint32_t)

// 64-bit arithmetic throughout: in the 32-bit build the compiler carries and
// borrows between the halves in a register pair.
SCALAR(XorQ, kXor, uint64_t)
SCALAR(AddQ, kAdd, uint64_t)
SCALAR(SubQ, kSub, uint64_t)
SCALAR(RolQ, kRol, uint64_t)
SCALAR(RorQ, kRor, uint64_t)
SCALAR(NegQ, kNeg, uint64_t)
SCALAR(NotQ, kNot, uint64_t)
SCALAR(IncQ, kInc, uint64_t)
SCALAR(DecQ, kDec, uint64_t)
