// Length-prefixed strings as the string position and the normaliser's line
// buffers lay them out: the signed 32-bit length in the 4 bytes before the text.
#ifndef QUORLIN_TESTS_SUPPORT_PREFIXED_H
#define QUORLIN_TESTS_SUPPORT_PREFIXED_H

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quorlin_test {

// The length field, then the text; the string starts at data() + 4. The
// length may differ from the text's size (a negative one, say).
inline std::vector<uint8_t> LengthPrefixed(std::string_view text, int32_t length) {
  std::vector<uint8_t> bytes(4 + text.size());
  std::memcpy(bytes.data(), &length, 4);
  if (!text.empty()) std::memcpy(bytes.data() + 4, text.data(), text.size());
  return bytes;
}

inline std::vector<uint8_t> LengthPrefixed(std::string_view text) {
  return LengthPrefixed(text, static_cast<int32_t>(text.size()));
}

}  // namespace quorlin_test

#endif
