// The two-lane CRC against a bitwise model that owes nothing to the table.
#include <vector>

#include "checksum/crc.h"
#include "fuzz/fuzz_input.h"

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
  const std::vector<uint8_t> bytes(input.rest(), input.rest() + input.rest_size());
  uint32_t even = start, odd = start;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 2 == 0)
      even = BitwiseStep(even, bytes[i]);
    else
      odd = BitwiseStep(odd, bytes[i]);
  }
  uint32_t running = start;
  TwoLaneCrc(&running, bytes.data(), static_cast<uint32_t>(bytes.size()));
  FUZZ_CHECK(running == (bytes.empty() ? start : (even ^ odd)));
  uint32_t exported = start;
  Function03(&exported, bytes.data(), static_cast<uint32_t>(bytes.size()));
  FUZZ_CHECK(exported == running);
  return 0;
}
