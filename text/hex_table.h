// The value of each hexadecimal digit among the 256 byte values, 0x80 for
// any other byte: the table the vector decoding passes read an escape's
// digits from (NEON byte by byte, AVX-512 VBMI by a two-register permute of
// its first 128 entries, the high bit of each byte tested apart).
#ifndef QUORLIN_TEXT_HEX_TABLE_H
#define QUORLIN_TEXT_HEX_TABLE_H

#include <stdint.h>

namespace quorlin_text {

struct HexTable {
  uint8_t value[256];
};

constexpr HexTable MakeHexTable() {
  HexTable t{};
  for (int c = 0; c < 256; ++c) {
    t.value[c] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
                 : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                 : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10)
                                        : uint8_t{0x80};
  }
  return t;
}

// Internal linkage: each file that reads it keeps its own aligned copy.
alignas(64) static constexpr HexTable kHexTable = MakeHexTable();

}  // namespace quorlin_text

#endif
