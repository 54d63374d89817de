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

/* The scalar defaults, width by width in operation-index order. */
QUORLIN_TRANSFORM(XorB);
QUORLIN_TRANSFORM(AddB);
QUORLIN_TRANSFORM(SubB);
QUORLIN_TRANSFORM(RolB);
QUORLIN_TRANSFORM(RorB);
QUORLIN_TRANSFORM(NegB);
QUORLIN_TRANSFORM(NotB);
QUORLIN_TRANSFORM(IncB);
QUORLIN_TRANSFORM(DecB);
QUORLIN_TRANSFORM(XorW);
QUORLIN_TRANSFORM(AddW);
QUORLIN_TRANSFORM(SubW);
QUORLIN_TRANSFORM(RolW);
QUORLIN_TRANSFORM(RorW);
QUORLIN_TRANSFORM(NegW);
QUORLIN_TRANSFORM(NotW);
QUORLIN_TRANSFORM(IncW);
QUORLIN_TRANSFORM(DecW);
QUORLIN_TRANSFORM(XorD);
QUORLIN_TRANSFORM(AddD);
QUORLIN_TRANSFORM(SubD);
QUORLIN_TRANSFORM(RolD);
QUORLIN_TRANSFORM(RorD);
QUORLIN_TRANSFORM(NegD);
QUORLIN_TRANSFORM(NotD);
QUORLIN_TRANSFORM(IncD);
QUORLIN_TRANSFORM(DecD);
QUORLIN_TRANSFORM(XorQ);
QUORLIN_TRANSFORM(AddQ);
QUORLIN_TRANSFORM(SubQ);
QUORLIN_TRANSFORM(RolQ);
QUORLIN_TRANSFORM(RorQ);
QUORLIN_TRANSFORM(NegQ);
QUORLIN_TRANSFORM(NotQ);
QUORLIN_TRANSFORM(IncQ);
QUORLIN_TRANSFORM(DecQ);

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

#undef QUORLIN_TRANSFORM

#ifdef __cplusplus
}
#endif

#endif
