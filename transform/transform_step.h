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

#include "scalar/forms.h"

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

// ---- Narrow elements several to a machine word (SWAR): 64 bits natively,
// 32 in the DLL, whose i486 baseline has nothing wider. Every lane gets
// exactly the result of Apply: carries and borrows are kept inside their
// lane by working on the lanes' low bits and putting the top bit back with
// XOR, and a rotate turns the whole word and puts back what crossed a lane.
#if UINTPTR_MAX > 0xFFFFFFFFu
using Word = uint64_t;
#else
using Word = uint32_t;
#endif

// v in every lane of T: ~0 divided by T's largest value is 0x0101..., 0x00010001... or 1.
template <typename T>
QUORLIN_STEP constexpr Word Spread(T v) {
  return static_cast<Word>(v) * (~Word{0} / static_cast<T>(~T{0}));
}

// The top bit of every lane.
template <typename T>
constexpr Word kTopBits = Spread<T>(static_cast<T>(T{1} << (8 * sizeof(T) - 1)));

// What a word step needs, worked out once per call from the element key:
// two lane patterns, or a rotate's count and the mask of what it carries
// across a lane boundary.
struct WordKey {
  Word low, top;  // XOR, ADD, SUB: the key's low lane bits and its top bits
  unsigned left;  // ROL, ROR: left rotate count within a lane
  Word crossing;  // ROL, ROR: the low `left` bits of every lane
  Word upper;     // ADD, SUB: the key in the upper half of a word of two halves
};

// A rotate of the key of Key<op, T> as a left rotate within the element,
// by 0 to 8 * sizeof(T) - 1.
template <Op op, typename T>
QUORLIN_STEP unsigned LeftCount(T k) {
  constexpr unsigned kBits = 8 * sizeof(T);
  const unsigned c = static_cast<unsigned>(k) % kBits;
  return op == Op::kRol ? c : (kBits - c) % kBits;
}

template <Op op, typename T>
QUORLIN_STEP WordKey MakeWordKey(T k) {
  WordKey w{};
  if constexpr (op == Op::kRol || op == Op::kRor) {
    w.left = LeftCount<op, T>(k);
    w.crossing = Spread<T>(static_cast<T>((1u << w.left) - 1));
  } else {
    const T key = op == Op::kInc || op == Op::kDec ? T{1} : k;
    const Word spread = Spread<T>(key);
    w.low = spread & ~kTopBits<T>;
    // SUB: the borrow out of the low bits flips the top bit, as does a
    // top bit clear in the key.
    w.top = op == Op::kSub || op == Op::kDec ? ~spread & kTopBits<T> : spread & kTopBits<T>;
    if constexpr (op == Op::kXor) w.low = spread;
    w.upper = static_cast<Word>(key) << 16;
  }
  return w;
}

#if QUORLIN_I386_FORMS
// In the DLL a word holds two 2-byte elements, and x86 reaches the lower one
// by itself through a 16-bit register: an operation there leaves the upper
// half alone, and one on the upper half shifted up cannot reach the lower
// half. Two instructions instead of the five of the lane masks.
template <Op op>
QUORLIN_STEP uint32_t ApplyHalves(uint32_t x, const WordKey &k) {
  const uint32_t key = k.upper >> 16;
  if constexpr (op == Op::kAdd || op == Op::kInc) {
    __asm__("addw %w1, %w0\n\taddl %2, %0" : "+r"(x) : "r"(key), "rm"(k.upper));
  } else if constexpr (op == Op::kSub || op == Op::kDec) {
    __asm__("subw %w1, %w0\n\tsubl %2, %0" : "+r"(x) : "r"(key), "rm"(k.upper));
  } else {
    static_assert(op == Op::kNeg);
    // The upper half: 0 - e is NOT e plus one.
    __asm__("negw %w0\n\txorl $0xFFFF0000, %0\n\taddl $0x10000, %0" : "+r"(x));
  }
  return x;
}
#endif

template <Op op, typename T>
QUORLIN_STEP Word ApplyWord(Word x, const WordKey &k) {
  constexpr Word kTop = kTopBits<T>;
#if QUORLIN_I386_FORMS
  // Rotates keep to the lane masks: through the halves they take four
  // rotates a word, which measured slower than one rotate per element on a
  // current AMD processor.
  if constexpr (sizeof(T) == 2 && (op == Op::kAdd || op == Op::kSub || op == Op::kInc ||
                                   op == Op::kDec || op == Op::kNeg)) {
    return ApplyHalves<op>(x, k);
  }
#endif
  if constexpr (op == Op::kXor) {
    return x ^ k.low;
  } else if constexpr (op == Op::kNot) {
    return ~x;
  } else if constexpr (op == Op::kAdd || op == Op::kInc) {
    return ((x & ~kTop) + k.low) ^ (x & kTop) ^ k.top;
  } else if constexpr (op == Op::kSub || op == Op::kDec) {
    return ((x | kTop) - k.low) ^ (x & kTop) ^ k.top;
  } else if constexpr (op == Op::kNeg) {
    return (kTop - (x & ~kTop)) ^ (x & kTop) ^ kTop;
  } else {
    static_assert(op == Op::kRol || op == Op::kRor);
    // Rotating the whole word moves every lane's top bits into the bottom of
    // the lane above (the top lane's into lane 0): one count, one rotate.
    // Those bits are then swapped back down by a rotate of one lane width.
    const Word y = RotateLeft<Word>(x, k.left);
    const Word crossed = y & k.crossing;
    return (y ^ crossed) | RotateLeft<Word>(crossed, 8 * (sizeof(Word) - sizeof(T)));
  }
}

// count / w elements of T, whole words first, then the elements left over.
template <Op op, typename T>
QUORLIN_STEP void ApplyWidened(const uint8_t *source, uint8_t *destination, uint32_t count, T k) {
  static_assert(sizeof(T) < sizeof(Word), "only narrow elements share a word");
  constexpr uint32_t kPerWord = sizeof(Word) / sizeof(T);
  const uint32_t n = count / sizeof(T);
  const uint32_t words = n / kPerWord;
  const WordKey key = MakeWordKey<op, T>(k);
  // Counted up to zero from below the words' end: in the DLL the loop then
  // keeps its count, both pointers and the key in registers, with no
  // compare; two words a step halve the counting.
  const uint8_t *s = source + sizeof(Word) * words;
  uint8_t *d = destination + sizeof(Word) * words;
#pragma GCC unroll 2
  for (intptr_t at = -static_cast<intptr_t>(sizeof(Word) * words); at != 0; at += sizeof(Word)) {
    Store<Word>(d + at, ApplyWord<op, T>(Load<Word>(s + at), key));
  }
  const uint32_t done = sizeof(Word) * words;
  ApplyElements<op, T>(source + done, destination + done, n - words * kPerWord, k);
}

// The scalar way for any width: 1- and 2-byte elements by words, wider ones
// one at a time.
template <Op op, typename T>
QUORLIN_STEP void ApplyScalar(const uint8_t *source, uint8_t *destination, uint32_t count, T k) {
  if constexpr (sizeof(T) <= 2) {
    ApplyWidened<op, T>(source, destination, count, k);
  } else {
    ApplyElements<op, T>(source, destination, count / sizeof(T), k);
  }
}

}  // namespace quorlin_transform

#endif
