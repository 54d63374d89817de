// Every compare candidate against memcmp, on two ranges of one buffer so that
// they overlap as often as not.
#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/cpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  const uint16_t offset_a = input.Take<uint16_t>();
  const uint16_t offset_b = input.Take<uint16_t>();
  const uint16_t count = input.Take<uint16_t>();
  // The buffer is exactly as long as the data, so ASan sees any read past it.
  const std::vector<uint8_t> buffer(input.rest(), input.rest() + input.rest_size());
  const size_t n = buffer.size();
  if (n == 0) return 0;
  const size_t a = offset_a % n, b = offset_b % n;
  const size_t c = count % (n - (a > b ? a : b) + 1);
  const uint8_t expected = c != 0 && std::memcmp(&buffer[a], &buffer[b], c) == 0;
  for (const Candidate *candidate : quorlin_test::RunnableCandidates(kSlotCompare)) {
    const uint8_t got = quorlin_test::As<CompareRoutine>(candidate)(&buffer[a], &buffer[b],
                                                                    static_cast<uint32_t>(c));
    FUZZ_CHECK(got == expected);
  }
  FUZZ_CHECK(Function04(&buffer[a], &buffer[b], static_cast<uint32_t>(c)) == expected);
  return 0;
}
