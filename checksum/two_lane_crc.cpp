#include "checksum/crc.h"

namespace {

inline uint32_t Step(uint32_t lane, uint8_t byte) {
  return (lane << 8) ^ CrcTable[(lane >> 24) ^ byte];
}

}  // namespace

extern "C" void QUORLIN_REGCALL TwoLaneCrc(uint32_t *running, const void *data, uint32_t count) {
  if (count == 0) return;  // the addresses may then be anything
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  uint32_t even = *running, odd = even;
  for (uint32_t pair = 0; pair < count / 2; ++pair) {
    // One 16-bit load feeds both lanes; their chains stay independent, so
    // the two lookups of a pair overlap.
    uint16_t two;
    __builtin_memcpy(&two, bytes + 2 * pair, sizeof two);
    even = Step(even, static_cast<uint8_t>(two));
    odd = Step(odd, static_cast<uint8_t>(two >> 8));
  }
  if (count % 2 != 0) even = Step(even, bytes[count - 1]);
  *running = even ^ odd;
}
