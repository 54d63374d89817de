#include "transform/transform.h"
#include "transform/transform_step.h"

namespace quorlin_transform {
namespace {

template <Op op, typename T>
void Elements(const void *source, void *destination, uint32_t count, const void *operand) {
  ApplyElements<op, T>(static_cast<const uint8_t *>(source), static_cast<uint8_t *>(destination),
                       count / sizeof(T), Key<op, T>(operand));
}

// XOR and NOT of narrow elements act on 32-bit words, since no bit crosses
// into a neighbour; the whole words go first, then the elements left over
// (up to three bytes, or at most one 2-byte element).
template <Op op, typename T>
void Widened(const void *source, void *destination, uint32_t count, const void *operand) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  const uint32_t n = count / sizeof(T);
  const uint32_t words = n / (4 / sizeof(T));
  const T k = Key<op, T>(operand);
  ApplyElements<op, uint32_t>(s, d, words, Replicate32<T>(k));
  ApplyElements<op, T>(s + 4 * words, d + 4 * words, n - words * (4 / sizeof(T)), k);
}

}  // namespace
}  // namespace quorlin_transform

#define SCALAR(name, shape, op, T)                                                               \
  extern "C" void name(const void *source, void *destination, uint32_t count,                    \
                       const void *operand) {                                                    \
    quorlin_transform::shape<quorlin_transform::Op::op, T>(source, destination, count, operand); \
  }

SCALAR(XorB, Widened, kXor, uint8_t)
SCALAR(AddB, Elements, kAdd, uint8_t)
SCALAR(SubB, Elements, kSub, uint8_t)
SCALAR(RolB, Elements, kRol, uint8_t)
SCALAR(RorB, Elements, kRor, uint8_t)
SCALAR(NegB, Elements, kNeg, uint8_t)
SCALAR(NotB, Widened, kNot, uint8_t)
SCALAR(IncB, Elements, kInc, uint8_t)
SCALAR(DecB, Elements, kDec, uint8_t)

SCALAR(XorW, Widened, kXor, uint16_t)
SCALAR(AddW, Elements, kAdd, uint16_t)
SCALAR(SubW, Elements, kSub, uint16_t)
SCALAR(RolW, Elements, kRol, uint16_t)
SCALAR(RorW, Elements, kRor, uint16_t)
SCALAR(NegW, Elements, kNeg, uint16_t)
SCALAR(NotW, Widened, kNot, uint16_t)
SCALAR(IncW, Elements, kInc, uint16_t)
SCALAR(DecW, Elements, kDec, uint16_t)

SCALAR(XorD, Elements, kXor, uint32_t)
SCALAR(AddD, Elements, kAdd, uint32_t)
SCALAR(SubD, Elements, kSub, uint32_t)
SCALAR(RolD, Elements, kRol, uint32_t)
SCALAR(RorD, Elements, kRor, uint32_t)
SCALAR(NegD, Elements, kNeg, uint32_t)
SCALAR(NotD, Elements, kNot, uint32_t)
SCALAR(IncD, Elements, kInc, uint32_t)
SCALAR(DecD, Elements, kDec, uint32_t)

// 64-bit arithmetic throughout: in the 32-bit build the compiler carries and
// borrows between the halves in a register pair.
SCALAR(XorQ, Elements, kXor, uint64_t)
SCALAR(AddQ, Elements, kAdd, uint64_t)
SCALAR(SubQ, Elements, kSub, uint64_t)
SCALAR(RolQ, Elements, kRol, uint64_t)
SCALAR(RorQ, Elements, kRor, uint64_t)
SCALAR(NegQ, Elements, kNeg, uint64_t)
SCALAR(NotQ, Elements, kNot, uint64_t)
SCALAR(IncQ, Elements, kInc, uint64_t)
SCALAR(DecQ, Elements, kDec, uint64_t)
