// What the table and CLMUL routines share: the CRC step, and where the one
// lane over the pair XORs starts (the table routine says why it is one).
#ifndef QUORLIN_CHECKSUM_PAIR_LANE_H
#define QUORLIN_CHECKSUM_PAIR_LANE_H

#include "checksum/crc.h"

namespace quorlin_crc {

inline uint32_t Step(uint32_t lane, uint8_t byte) {
  return (lane << 8) ^ CrcTable[(lane >> 24) ^ byte];
}

// The pair lane's start value for a nonzero count, with *bytes moved to its
// first pair: 0 for an even count; for an odd one, what the even lane's
// extra first byte leaves, step(V, data[0]) ^ V, and the pairs one byte on.
inline uint32_t PairLaneStart(uint32_t running, const uint8_t **bytes, uint32_t count) {
  if (count % 2 == 0) return 0;
  const uint8_t first = *(*bytes)++;
  return Step(running, first) ^ running;
}

}  // namespace quorlin_crc

#endif
