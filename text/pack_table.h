// For each 8-bit mask, the positions of its set bits in increasing order:
// the shuffle or table look-up that packs the kept bytes of an 8-byte group
// to its front (NormalizeAvx2, NormalizeNeon). A constant with internal
// linkage, computed by the compiler.
#ifndef QUORLIN_TEXT_PACK_TABLE_H
#define QUORLIN_TEXT_PACK_TABLE_H

#include <stdint.h>

namespace {

struct PackTable {
  uint8_t index[256][8];
  uint8_t count[256];
};

constexpr PackTable MakePackTable() {
  PackTable t{};
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int b = 0; b < 8; ++b) {
      if (m & (1 << b)) t.index[m][n++] = static_cast<uint8_t>(b);
    }
    t.count[m] = static_cast<uint8_t>(n);
  }
  return t;
}

constexpr PackTable kPack = MakePackTable();

}  // namespace

#endif
