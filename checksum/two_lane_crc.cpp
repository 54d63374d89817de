#include "checksum/crc.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// Slice k, entry i: the lane value that byte i followed by k zero bytes
// leaves in a lane that started at 0. Slice 0 is CrcTable; slice k is
// slice k - 1 pushed through one more CRC step. Computed by the compiler
// into constant data: the DLL runs no start-up code that could fill a table.
struct Slices {
  uint32_t entry[8][256];
};

constexpr Slices MakeSlices() {
  Slices s{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t lane = i << 24;
    for (int bit = 0; bit < 8; ++bit) lane = (lane << 1) ^ ((lane >> 31) != 0 ? kPolynomial : 0);
    s.entry[0][i] = lane;
  }
  for (int k = 1; k < 8; ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t before = s.entry[k - 1][i];
      s.entry[k][i] = (before << 8) ^ s.entry[0][before >> 24];
    }
  }
  return s;
}

constexpr Slices kSlices = MakeSlices();
static_assert(kSlices.entry[0][1] == 0x04C11DB7 && kSlices.entry[0][255] == 0xB1F740B4,
              "slice 0 must be the CRC table");

inline uint32_t Step(uint32_t lane, uint8_t byte) {
  return (lane << 8) ^ CrcTable[(lane >> 24) ^ byte];
}

inline uint32_t Load32(const uint8_t *p) {
  uint32_t v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t Byte(uint32_t word, int index) { return (word >> (8 * index)) & 0xFF; }

// Eight lane bytes at once. The lane's first four bytes are the low and
// third bytes of `first` and `second` (the lane reads every other byte);
// they meet the lane value's four bytes, top byte first, and each result
// carries seven to four more steps. The last four come from `third` and
// `fourth` and carry three to none. `shift` is 0 for the even lane and 8
// for the odd one.
inline uint32_t EightSteps(uint32_t lane, uint32_t first, uint32_t second, uint32_t third,
                           uint32_t fourth, int shift) {
  const auto &t = kSlices.entry;
  first >>= shift;
  second >>= shift;
  third >>= shift;
  fourth >>= shift;
  return t[7][(lane >> 24) ^ (first & 0xFF)] ^ t[6][Byte(lane ^ first, 2)] ^
         t[5][Byte(lane >> 8 ^ second, 0)] ^ t[4][Byte(lane ^ (second >> 16), 0)] ^
         t[3][Byte(third, 0)] ^ t[2][Byte(third, 2)] ^ t[1][Byte(fourth, 0)] ^
         t[0][Byte(fourth, 2)];
}

}  // namespace

// Sixteen bytes per round, eight to each lane, every lane byte through its
// own slice so that the lookups of a round depend only on the lane values
// the round started from; the rest one pair at a time.
extern "C" void QUORLIN_REGCALL TwoLaneCrc(uint32_t *running, const void *data, uint32_t count) {
  if (count == 0) return;  // the addresses may then be anything
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  uint32_t even = *running, odd = even;
  const uint8_t *const rounds_end = bytes + (count & ~uint32_t{15});
  for (; bytes != rounds_end; bytes += 16) {
    const uint32_t w0 = Load32(bytes), w1 = Load32(bytes + 4);
    const uint32_t w2 = Load32(bytes + 8), w3 = Load32(bytes + 12);
    even = EightSteps(even, w0, w1, w2, w3, 0);
    odd = EightSteps(odd, w0, w1, w2, w3, 8);
  }
  for (uint32_t pair = 0; pair < (count & 15) / 2; ++pair) {
    even = Step(even, bytes[2 * pair]);
    odd = Step(odd, bytes[2 * pair + 1]);
  }
  if (count % 2 != 0) even = Step(even, bytes[(count & 15) - 1]);
  *running = even ^ odd;
}
