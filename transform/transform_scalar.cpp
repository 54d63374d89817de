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

#define SCALAR_OF(Op, W, T, t, index, unused) SCALAR(Op##W, k##Op, T)
QUORLIN_TRANSFORMS(SCALAR_OF, )
