// Function09 against std::string_view::find on length-prefixed strings that
// end where their allocation ends, so ASan sees any read past the last
// character.
#include <cstring>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "quorlin.h"
#include "tests/support/prefixed.h"

namespace {
// length bytes of text (none for a negative length) behind a length field.
std::vector<uint8_t> Prefixed(const uint8_t *text, int32_t length) {
  return quorlin_test::LengthPrefixed(
      std::string_view(reinterpret_cast<const char *>(text), length > 0 ? length : 0), length);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  const uint8_t pattern_size = input.Take<uint8_t>() % 8;
  const uint8_t alphabet = input.Take<uint8_t>() % 3 + 1;
  const uint8_t negative = input.Take<uint8_t>();
  std::vector<uint8_t> bytes(input.rest(), input.rest() + input.rest_size());
  for (uint8_t &b : bytes) b = 'a' + b % alphabet;
  if (pattern_size > bytes.size()) return 0;
  const int32_t m = (negative & 1) ? -pattern_size : pattern_size;
  const int32_t n = (negative & 2) ? -static_cast<int32_t>(bytes.size() - pattern_size)
                                   : static_cast<int32_t>(bytes.size() - pattern_size);
  const std::vector<uint8_t> pattern = Prefixed(bytes.data(), m);
  const std::vector<uint8_t> string = Prefixed(bytes.data() + pattern_size, n);
  int32_t expected = 0;
  if (m > 0 && n >= m) {
    const std::string_view haystack(reinterpret_cast<const char *>(string.data() + 4), n);
    const std::string_view needle(reinterpret_cast<const char *>(pattern.data() + 4), m);
    const size_t at = haystack.find(needle);
    expected = at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
  }
  FUZZ_CHECK(Function09(pattern.data() + 4, string.data() + 4) == expected);
  return 0;
}
