// Every search candidate against std::search, with a small alphabet so that
// near-matches are common and long inputs drive the filtering search into its
// linear fallback. Natively no search may touch the WorkArea: each keeps its
// table, if any, in its own frame.
#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  const uint8_t pattern_size = input.Take<uint8_t>() % 41;
  const uint8_t alphabet = input.Take<uint8_t>() % 4 + 1;
  std::vector<uint8_t> bytes(input.rest(), input.rest() + input.rest_size());
  for (uint8_t &b : bytes) b = 'a' + b % alphabet;
  if (pattern_size > bytes.size()) return 0;
  const std::vector<uint8_t> pattern(bytes.begin(), bytes.begin() + pattern_size);
  const std::vector<uint8_t> buffer(bytes.begin() + pattern_size, bytes.end());
  const auto at = std::search(buffer.begin(), buffer.end(), pattern.begin(), pattern.end());
  int32_t expected = at == buffer.end() ? -1 : static_cast<int32_t>(at - buffer.begin());
  if (pattern.empty()) expected = 0;
  if (pattern.size() > buffer.size()) expected = -1;
  for (const Candidate *candidate : quorlin_test::RunnableCandidates(kSlotSearch)) {
    std::memset(WorkArea, 0x77, 1024);
    const int32_t got = quorlin_test::As<SearchRoutine>(candidate)(
        buffer.data(), pattern.data(), static_cast<int32_t>(buffer.size()), pattern_size);
    FUZZ_CHECK(got == expected);
    for (size_t i = 0; i < 1024; ++i) FUZZ_CHECK(WorkArea[i] == 0x77);
  }
  return 0;
}
