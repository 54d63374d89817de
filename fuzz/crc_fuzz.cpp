// Every CRC candidate against a bitwise model that owes nothing to the table,
// over data that starts at any offset of a buffer exactly as long as the
// input, so that ASan sees any read past either end.
#include <vector>

#include "checksum/crc.h"
#include "frame/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/cpu.h"

namespace {
uint32_t BitwiseStep(uint32_t lane, uint8_t byte) {
  lane ^= static_cast<uint32_t>(byte) << 24;
  for (int bit = 0; bit < 8; ++bit) lane = (lane << 1) ^ ((lane >> 31) ? 0x04C11DB7u : 0);
  return lane;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  const uint32_t start = input.Take<uint32_t>();
  const uint8_t skip = input.Take<uint8_t>();
  const std::vector<uint8_t> buffer(input.rest(), input.rest() + input.rest_size());
  const size_t from = buffer.empty() ? 0 : skip % (buffer.size() + 1);
  const uint8_t *bytes = buffer.data() + from;
  const uint32_t count = static_cast<uint32_t>(buffer.size() - from);
  uint32_t even = start, odd = start;
  for (uint32_t i = 0; i < count; ++i) {
    if (i % 2 == 0)
      even = BitwiseStep(even, bytes[i]);
    else
      odd = BitwiseStep(odd, bytes[i]);
  }
  const uint32_t expected = count == 0 ? start : (even ^ odd);
  for (const Candidate *candidate : quorlin_test::RunnableCandidates(kSlotCrc)) {
    uint32_t running = start;
    quorlin_test::As<CrcRoutine>(candidate)(&running, bytes, count);
    FUZZ_CHECK(running == expected);
  }
  uint32_t exported = start;
  Function03(&exported, bytes, count);
  FUZZ_CHECK(exported == expected);
  return 0;
}
