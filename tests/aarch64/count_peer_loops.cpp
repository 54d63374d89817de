// The plain typed loops a user would write for three of the transforms,
// built with -O3 for armv8-a: the transforms' peers in the instruction counts.
#include <cstdint>
#include <cstring>

extern "C" void AddBLoop(const void *source, void *destination, uint32_t count,
                         const void *operand) {
  const uint8_t *s = static_cast<const uint8_t *>(source);
  uint8_t *d = static_cast<uint8_t *>(destination);
  const uint8_t k = *static_cast<const uint8_t *>(operand);
  for (uint32_t i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(s[i] + k);
}

extern "C" void RolDLoop(const void *source, void *destination, uint32_t count,
                         const void *operand) {
  const unsigned r = *static_cast<const uint8_t *>(operand) % 32;
  for (uint32_t i = 0; i < count / 4; ++i) {
    uint32_t e;
    std::memcpy(&e, static_cast<const uint8_t *>(source) + 4 * i, 4);
    e = e << r | e >> ((32 - r) % 32);
    std::memcpy(static_cast<uint8_t *>(destination) + 4 * i, &e, 4);
  }
}

extern "C" void XorQLoop(const void *source, void *destination, uint32_t count,
                         const void *operand) {
  uint64_t k;
  std::memcpy(&k, operand, 8);
  for (uint32_t i = 0; i < count / 8; ++i) {
    uint64_t e;
    std::memcpy(&e, static_cast<const uint8_t *>(source) + 8 * i, 8);
    e ^= k;
    std::memcpy(static_cast<uint8_t *>(destination) + 8 * i, &e, 8);
  }
}
