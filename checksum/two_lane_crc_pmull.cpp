// The two-lane CRC by PMULL and PMULL2 on NEON registers: the pair message
// folded 64 bytes per round into four remainders, reduced once (AArch64
// processors with the PMULL extension).
#if defined(__aarch64__)
#include "checksum/pair_fold_pmull.h"

extern "C" void QUORLIN_REGCALL TwoLaneCrcPmull(uint32_t *running, const void *data,
                                                uint32_t count) {
  if (count < quorlin_crc::kShortestFolded) {
    TwoLaneCrc(running, data, count);
    return;
  }
  quorlin_crc::FoldPairs<quorlin_crc::TwoEor>(running, static_cast<const uint8_t *>(data), count);
}
#endif
