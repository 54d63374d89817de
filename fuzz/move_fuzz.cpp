// Every move candidate against memmove on ranges of one buffer, overlapping
// in either direction: the whole buffer must come out as memmove leaves it.
#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  const uint16_t from = input.Take<uint16_t>();
  const uint16_t to = input.Take<uint16_t>();
  const uint16_t count = input.Take<uint16_t>();
  const uint8_t flags = input.Take<uint8_t>();
  const std::vector<uint8_t> original(input.rest(), input.rest() + input.rest_size());
  const size_t n = original.size();
  if (n == 0) return 0;
  const size_t s = from % n, d = to % n;
  const size_t c = count % (n - (s > d ? s : d) + 1);
  // Counts of 2^31 and more move nothing, whatever the ranges.
  const uint32_t passed =
      (flags & 1) ? static_cast<uint32_t>(c) | 0x80000000u : static_cast<uint32_t>(c);
  std::vector<uint8_t> expected = original;
  if (!(flags & 1)) std::memmove(&expected[d], &expected[s], c);
  for (const Candidate *candidate : quorlin_test::RunnableCandidates(kSlotMove)) {
    std::vector<uint8_t> buffer = original;
    quorlin_test::As<MoveRoutine>(candidate)(&buffer[s], &buffer[d], passed);
    FUZZ_CHECK(buffer == expected);
  }
  std::vector<uint8_t> buffer = original;
  Function06(&buffer[s], &buffer[d], passed);
  FUZZ_CHECK(buffer == expected);
  return 0;
}
