/*
 * Instantiates one typed loop for each of nine operations at four element widths and collects them
 * in a table of function pointers. The operation is a template argument, so the choice is made at
 * compile time and the loop carries no branch for it.
 */
#include "bench/transform_peer.h"

#include <stdint.h>

namespace quorlin_bench {
namespace {

template <int index, typename T>
T Operate(T e, T k, unsigned c) {
  constexpr unsigned kBits = 8 * sizeof(T);
  if constexpr (index == 1) return e ^ k;
  if constexpr (index == 2) return static_cast<T>(e + k);
  if constexpr (index == 3) return static_cast<T>(e - k);
  // The outer remainder turns a shift by kBits into 0 when c is 0, since shifting a 64-bit element
  // by 64 is undefined.
  if constexpr (index == 4) return static_cast<T>(e << c | e >> ((kBits - c) % kBits));
  if constexpr (index == 5) return static_cast<T>(e >> c | e << ((kBits - c) % kBits));
  if constexpr (index == 6) return static_cast<T>(0u - e);
  if constexpr (index == 7) return static_cast<T>(~e);
  if constexpr (index == 8) return static_cast<T>(e + 1u);
  return static_cast<T>(e - 1u);
}

template <int index, typename T>
void PlainLoop(const void *source, void *destination, uint32_t count, const void *operand) {
  const T *s = static_cast<const T *>(source);
  T *d = static_cast<T *>(destination);
  const T k = *static_cast<const T *>(operand);
  // A first byte of 29 rotates 8-bit elements by 5, 16-bit ones by 13 and wider ones by 29.
  const unsigned c = *static_cast<const uint8_t *>(operand) % 32 % (8 * sizeof(T));
  // Bytes past the last whole element stay unwritten: 255 bytes of uint64_t are 31 elements,
  // leaving 7.
  for (uint32_t i = 0; i < count / sizeof(T); ++i) d[i] = Operate<index, T>(s[i], k, c);
}

}  // namespace

#define PEERS(T)                                                                         \
  {                                                                                      \
    PlainLoop<1, T>, PlainLoop<2, T>, PlainLoop<3, T>, PlainLoop<4, T>, PlainLoop<5, T>, \
        PlainLoop<6, T>, PlainLoop<7, T>, PlainLoop<8, T>, PlainLoop<9, T>               \
  }
const TransformRoutine kTransformPeers[4][9] = {PEERS(uint8_t), PEERS(uint16_t), PEERS(uint32_t),
                                                PEERS(uint64_t)};
#undef PEERS

}  // namespace quorlin_bench
