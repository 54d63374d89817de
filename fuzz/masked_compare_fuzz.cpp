// Function08 and every masked-compare candidate this processor runs against
// a per-byte model. The blocks are as long as the compared length and the
// mask as many whole words as it needs, so ASan sees any read past either.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "memory/masked_compare.h"
#include "quorlin.h"
#include "tests/support/cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  const uint16_t length = input.Take<uint16_t>() % 600;
  std::vector<uint32_t> mask((length + 31) / 32);
  for (uint32_t &word : mask) word = input.Take<uint32_t>();
  std::vector<uint8_t> first(length), second(length);
  for (size_t i = 0; i < length; ++i) first[i] = second[i] = input.Take<uint8_t>();
  // A few differences where the input says.
  while (input.rest_size() >= 2) {
    const uint16_t at = input.Take<uint16_t>();
    if (length != 0) second[at % length] ^= 1;
  }
  bool selected = false, equal = true;
  for (size_t i = 0; i < length; ++i) {
    if (!((mask[i / 32] >> (i % 32)) & 1)) continue;
    selected = true;
    equal = equal && first[i] == second[i];
  }
  const auto expected = static_cast<uint32_t>(selected && equal);
  FUZZ_CHECK(Function08(first.data(), second.data(), length, mask.data()) == expected);
  for (uint32_t i = 0; i < MaskedCompareCandidateCount; ++i) {
    const MaskedCompareCandidate &c = MaskedCompareCandidates[i];
    if (!quorlin_test::CpuCanRun(c.needs)) continue;
    FUZZ_CHECK(c.routine(first.data(), second.data(), length, mask.data()) == expected);
  }
  return 0;
}
