// TwoLaneCrcPmull with each fold's two products and the next block joined by
// one EOR3 (AArch64 processors with PMULL and SHA3).
#if defined(__aarch64__)
#include "checksum/pair_fold_pmull.h"

namespace {

struct Eor3 {
  static inline uint64x2_t Xor3(uint64x2_t a, uint64x2_t b, uint64x2_t c) {
    return veor3q_u64(a, b, c);
  }
};

}  // namespace

extern "C" void QUORLIN_REGCALL TwoLaneCrcPmullEor3(uint32_t *running, const void *data,
                                                    uint32_t count) {
  if (count < quorlin_crc::kShortestFolded) {
    TwoLaneCrc(running, data, count);
    return;
  }
  quorlin_crc::FoldPairs<Eor3>(running, static_cast<const uint8_t *>(data), count);
}
#endif
