#include "checksum/pair_lane.h"

namespace {

using quorlin_crc::Step;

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

inline uint32_t Load32(const uint8_t *p) {
  uint32_t v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t Byte(uint32_t word, int index) { return (word >> (8 * index)) & 0xFF; }

// Eight steps of one lane, over the low and third bytes of four words in
// turn. The first four bytes meet the lane value's four bytes, top byte
// first, and each carries seven to four more steps; the last four carry
// three to none. The lookups depend only on the lane value the round
// started from, not on each other.
inline uint32_t EightSteps(uint32_t lane, uint32_t first, uint32_t second, uint32_t third,
                           uint32_t fourth) {
  const auto &t = kSlices.entry;
  return t[7][(lane >> 24) ^ (first & 0xFF)] ^ t[6][Byte(lane ^ first, 2)] ^
         t[5][Byte(lane >> 8 ^ second, 0)] ^ t[4][Byte(lane ^ (second >> 16), 0)] ^
         t[3][Byte(third, 0)] ^ t[2][Byte(third, 2)] ^ t[1][Byte(fourth, 0)] ^
         t[0][Byte(fourth, 2)];
}

// The XOR of the two bytes of each 16-bit half, in its low byte.
inline uint32_t PairSums(uint32_t word) { return word ^ (word >> 8); }

}  // namespace

// A lane's value is linear in its start value and its bytes: it is
// start * x^(8n) + bytes * x^32 modulo the polynomial, n bytes. So the XOR
// of two lanes of equal length is one lane over the XOR of their bytes,
// with the start values cancelled. With an even count that is one lane of
// count / 2 bytes, data[2i] ^ data[2i + 1], from 0. With an odd count the
// even lane has one byte more: its first byte, stepped from the start
// value, leaves step(V, data[0]) ^ V for the pairs that follow it (the
// start's x^(8n) terms of both lanes end there), and the pairs are then
// data[2i + 1] ^ data[2i + 2]. That halves the table lookups; sixteen bytes
// a round go through eight slices.
extern "C" void QUORLIN_REGCALL TwoLaneCrc(uint32_t *running, const void *data, uint32_t count) {
  if (count == 0) return;  // the addresses may then be anything
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  uint32_t lane = quorlin_crc::PairLaneStart(*running, &bytes, count);
  const uint32_t pairs = count / 2;
  const uint8_t *const rounds_end = bytes + 2 * (pairs & ~uint32_t{7});
  for (; bytes != rounds_end; bytes += 16) {
    lane = EightSteps(lane, PairSums(Load32(bytes)), PairSums(Load32(bytes + 4)),
                      PairSums(Load32(bytes + 8)), PairSums(Load32(bytes + 12)));
  }
  for (uint32_t pair = 0; pair < pairs % 8; ++pair) {
    lane = Step(lane, bytes[2 * pair] ^ bytes[2 * pair + 1]);
  }
  *running = lane;
}
