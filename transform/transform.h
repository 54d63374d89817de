/* Keyed transforms: one operation applied to every whole element of a buffer.
 *
 * Every routine here is a transform routine: it reads the count / w
 * little-endian elements of w bytes from source, stores each result at the
 * same offset of destination (which may equal source) before it reads the
 * next element, and never touches the count % w bytes behind the last one.
 * XOR, ADD and SUB read the operand's first w bytes, ROL and ROR its first
 * byte (rotating by that byte mod 32, at every width), the others nothing.
 * Width letters: B 1 byte, W 2, D 4, Q 8. */
#ifndef QUORLIN_TRANSFORM_TRANSFORM_H
#define QUORLIN_TRANSFORM_TRANSFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUORLIN_TRANSFORM(name) \
  void name(const void *source, void *destination, uint32_t count, const void *operand)

/* The 36 transforms in slot order, the one place their names are spelled:
 * X(Op, W, T, t, k, arg) for each width letter W (element type T, width
 * table t) and each operation Op (index k of quorlin.h), arg passed on.
 * A routine's name is Op W and its variant's ending: XorB, AddWAvx2. */
#define QUORLIN_TRANSFORMS_OF_WIDTH(X, arg, W, T, t) \
  X(Xor, W, T, t, QUORLIN_XOR, arg)                  \
  X(Add, W, T, t, QUORLIN_ADD, arg)                  \
  X(Sub, W, T, t, QUORLIN_SUB, arg)                  \
  X(Rol, W, T, t, QUORLIN_ROL, arg)                  \
  X(Ror, W, T, t, QUORLIN_ROR, arg)                  \
  X(Neg, W, T, t, QUORLIN_NEG, arg)                  \
  X(Not, W, T, t, QUORLIN_NOT, arg)                  \
  X(Inc, W, T, t, QUORLIN_INC, arg)                  \
  X(Dec, W, T, t, QUORLIN_DEC, arg)
#define QUORLIN_TRANSFORMS(X, arg)                    \
  QUORLIN_TRANSFORMS_OF_WIDTH(X, arg, B, uint8_t, 0)  \
  QUORLIN_TRANSFORMS_OF_WIDTH(X, arg, W, uint16_t, 1) \
  QUORLIN_TRANSFORMS_OF_WIDTH(X, arg, D, uint32_t, 2) \
  QUORLIN_TRANSFORMS_OF_WIDTH(X, arg, Q, uint64_t, 3)

#define QUORLIN_DECLARE_TRANSFORM(Op, W, T, t, k, variant) QUORLIN_TRANSFORM(Op##W##variant);

/* The scalar defaults, width by width in operation-index order. */
QUORLIN_TRANSFORMS(QUORLIN_DECLARE_TRANSFORM, )

/* 8-byte blocks in MMX registers. The Q routines add and subtract 64-bit
 * lanes with instructions that came with SSE2, so they need both. */
QUORLIN_TRANSFORM(XorBMmx);
QUORLIN_TRANSFORM(AddBMmx);
QUORLIN_TRANSFORM(SubBMmx);
QUORLIN_TRANSFORM(IncBMmx);
QUORLIN_TRANSFORM(DecBMmx);
QUORLIN_TRANSFORM(XorWMmx);
QUORLIN_TRANSFORM(AddWMmx);
QUORLIN_TRANSFORM(SubWMmx);
QUORLIN_TRANSFORM(IncWMmx);
QUORLIN_TRANSFORM(DecWMmx);
QUORLIN_TRANSFORM(XorDMmx);
QUORLIN_TRANSFORM(AddDMmx);
QUORLIN_TRANSFORM(SubDMmx);
QUORLIN_TRANSFORM(IncDMmx);
QUORLIN_TRANSFORM(DecDMmx);
QUORLIN_TRANSFORM(XorQMmx);
QUORLIN_TRANSFORM(AddQMmx);
QUORLIN_TRANSFORM(SubQMmx);
QUORLIN_TRANSFORM(IncQMmx);
QUORLIN_TRANSFORM(DecQMmx);

/* 16-byte blocks in XMM registers. */
QUORLIN_TRANSFORM(XorBSse2);
QUORLIN_TRANSFORM(AddBSse2);
QUORLIN_TRANSFORM(SubBSse2);
QUORLIN_TRANSFORM(IncBSse2);
QUORLIN_TRANSFORM(DecBSse2);
QUORLIN_TRANSFORM(XorWSse2);
QUORLIN_TRANSFORM(AddWSse2);
QUORLIN_TRANSFORM(SubWSse2);
QUORLIN_TRANSFORM(IncWSse2);
QUORLIN_TRANSFORM(DecWSse2);
QUORLIN_TRANSFORM(XorDSse2);
QUORLIN_TRANSFORM(AddDSse2);
QUORLIN_TRANSFORM(SubDSse2);
QUORLIN_TRANSFORM(IncDSse2);
QUORLIN_TRANSFORM(DecDSse2);

/* 32-byte blocks in YMM registers, every operation at every width; built
 * natively only. */
QUORLIN_TRANSFORMS(QUORLIN_DECLARE_TRANSFORM, Avx2)

/* 64-byte blocks in ZMM registers (AVX-512F, and AVX-512BW for the 1- and
 * 2-byte lanes), every operation at every width; built natively only. */
QUORLIN_TRANSFORMS(QUORLIN_DECLARE_TRANSFORM, Avx512)

/* 32-byte blocks in two NEON registers, every operation at every width;
 * AArch64 only. */
QUORLIN_TRANSFORMS(QUORLIN_DECLARE_TRANSFORM, Neon)

#undef QUORLIN_TRANSFORM

#ifdef __cplusplus
}
#endif

#endif
