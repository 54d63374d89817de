#include "text/percent_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/guarded.h"
#include "tests/support/text.h"

namespace quorlin_test {
namespace {

struct Decoded {
  std::string text;
  bool decoded;
};

// One pass into a destination of exactly min(length, limit) bytes, guarded on
// both sides.
Decoded Decode(const std::string &source, uint32_t length, uint32_t limit) {
  GuardedBuffer destination(std::min(length, limit));
  uint8_t flag = 0x55;
  const uint32_t written = PercentDecode(reinterpret_cast<const uint8_t *>(source.data()),
                                         destination.data(), length, limit, &flag);
  EXPECT_TRUE(destination.GuardsIntact()) << source;
  EXPECT_LE(written, destination.size()) << source;
  EXPECT_TRUE(flag == 0 || flag == 1) << source;
  return {std::string(reinterpret_cast<const char *>(destination.data()), written), flag == 1};
}

Decoded Decode(const std::string &source) {
  const auto n = static_cast<uint32_t>(source.size());
  return Decode(source, n, n);
}

TEST(PercentDecode, DecodesEachCase) {
  const uint32_t kAll = ~0u;  // length or limit: the whole text
  struct {
    std::string source;
    uint32_t length, limit;
    std::string expected;
    bool decoded;
  } const cases[] = {
      {"%41", kAll, kAll, "A", true},
      {"%4a", kAll, kAll, "J", true},
      {"%4A", kAll, kAll, "J", true},
      {"%aF%Fa", kAll, kAll, "\xaf\xfa", true},
      {"%u0041", kAll, kAll, std::string("\0A", 2), true},
      {"%u00e9", kAll, kAll, std::string("\0\xe9", 2), true},
      {"%uAbCd", kAll, kAll, "\xab\xcd", true},
      {"%U0041", kAll, kAll, "%U0041", false},  // upper-case U is no escape, nor a digit
      {"%g1", kAll, kAll, "%g1", false},
      // The bytes just outside each digit range.
      {"%/0%:0%@0%G0%`0%g0", kAll, kAll, "%/0%:0%@0%G0%`0%g0", false},
      {"%\xc1\xc1%\xe1\xe1", kAll, kAll, "%\xc1\xc1%\xe1\xe1", false},
      {"%%41", kAll, kAll, "%A", true},  // a copied "%" swallows nothing
      {"%u%41", kAll, kAll, "%uA", true},
      {"%u00g1", kAll, kAll, "%u00g1", false},
      {"a%", kAll, kAll, "a%", false},
      {"a%4", kAll, kAll, "a%4", false},
      {"%u004", kAll, kAll, "%u004", false},
      {"%u", kAll, kAll, "%u", false},
      {"\x80%41\xff", kAll, kAll,
       "\x80"
       "A\xff",
       true},
      // An escape completed only by bytes past the length stays as it is.
      {"%41", 2, kAll, "%4", false},
      {"x%u0041", 6, kAll, "x%u004", false},
      // The smaller of length and limit counts.
      {"%41%42", kAll, 4, "A%", true},
      {"%41%42", 4, 6, "A%", true},
      {"%41", kAll, 2, "%4", false},
      {"%2541", kAll, kAll, "%41", true},  // a decoded byte waits for the next pass
      {"%41", 0, kAll, "", false},
      {"%41", kAll, 0, "", false},
  };
  for (const auto &c : cases) {
    const auto size = static_cast<uint32_t>(c.source.size());
    const Decoded d = Decode(c.source, std::min(c.length, size), std::min(c.limit, size + 9));
    EXPECT_EQ(d.text, c.expected) << c.source;
    EXPECT_EQ(d.decoded, c.decoded) << c.source;
  }
}

TEST(PercentDecode, DecodesOneLayerPerPass) {
  const Decoded first = Decode("%2541");
  EXPECT_EQ(first.text, "%41");
  EXPECT_TRUE(first.decoded);
  const Decoded second = Decode(first.text);
  EXPECT_EQ(second.text, "A");
  EXPECT_TRUE(second.decoded);
  const Decoded third = Decode(second.text);
  EXPECT_EQ(third.text, "A");
  EXPECT_FALSE(third.decoded);
}

// In place the walk reads every escape before writing over it.
TEST(PercentDecode, InPlaceGivesWhatASeparateDestinationGets) {
  for (uint32_t seed = 0; seed < 200; ++seed) {
    const std::string source = MixedText(seed * 3, seed);
    const auto n = static_cast<uint32_t>(source.size());
    const Decoded separate = Decode(source);
    GuardedBuffer in_place(n);
    if (n != 0) std::memcpy(in_place.data(), source.data(), n);
    uint8_t flag;
    const uint32_t written = PercentDecode(in_place.data(), in_place.data(), n, n, &flag);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(in_place.data()), written), separate.text)
        << source;
    EXPECT_EQ(flag == 1, separate.decoded);
    EXPECT_TRUE(in_place.GuardsIntact());
  }
}

}  // namespace
}  // namespace quorlin_test
