// Every normaliser candidate against the default, and the invariants of the
// result: the lines joined are the output, zeros after total, at most 499
// lines of at most 255 characters, and a line-start table that agrees.
#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/cpu.h"
#include "text/normalize.h"

namespace {

constexpr size_t kStride = 4 + kMostLineChars;

// Everything one call can write, prefilled with 0xEE so that an entry the routine leaves alone
// stays recognisable. Equality covers whole buffers, including the bytes behind each line's text,
// so candidates must also agree on what they leave untouched.
struct Result {
  uint32_t status = 0, count = 0xEEEEEEEE, total = 0xEEEEEEEE;
  std::vector<uint8_t> output;
  std::vector<uint32_t> starts = std::vector<uint32_t>(kLineBuffers, 0xEEEEEEEE);
  // The 500 line buffers back to back: a 4-byte length, then 255 text bytes.
  std::vector<uint8_t> lines = std::vector<uint8_t>(kLineBuffers * kStride, 0xEE);
  bool operator==(const Result &o) const {
    return status == o.status && count == o.count && total == o.total && output == o.output &&
           starts == o.starts && lines == o.lines;
  }
};

Result Run(NormalizeRoutine normalize, const std::vector<uint8_t> &input, uint32_t capacity) {
  Result r;
  r.output.assign(capacity, 0xEE);
  uint8_t *pointers[kLineBuffers];
  for (size_t k = 0; k < kLineBuffers; ++k) pointers[k] = &r.lines[k * kStride + 4];
  r.status = normalize(r.output.data(), input.data(), r.starts.data(), pointers, &r.count, &r.total,
                       static_cast<uint32_t>(input.size()), capacity);
  return r;
}

uint32_t Length(const Result &r, uint32_t k) {
  uint32_t n;
  // Copied bytewise because the odd stride leaves most length fields unaligned.
  std::memcpy(&n, &r.lines[k * kStride], 4);
  return n;
}

const uint8_t *Text(const Result &r, uint32_t k) { return &r.lines[k * kStride + 4]; }

void CheckInvariants(const Result &r, uint32_t capacity) {
  // With capacity 0 nothing is written, so the counts still hold their fill pattern and would fail
  // below.
  if (capacity == 0) return;
  FUZZ_CHECK(r.status == 0);
  // This bound must come first: it keeps the indexing by count below, starts[r.count] included,
  // within the 500 entries.
  FUZZ_CHECK(r.count >= 1 && r.count <= kMostLines);
  FUZZ_CHECK(r.total <= capacity);
  std::vector<uint8_t> joined;
  for (uint32_t k = 0; k < r.count; ++k) {
    const uint32_t n = Length(r, k);
    FUZZ_CHECK(n <= kMostLineChars);
    FUZZ_CHECK(n != 0 || r.count == 1);  // only a text without characters has an empty line
    // Starts are 1-based: lines of 3 and 2 characters give 1 and 4, then the total 5 in the entry
    // after them.
    FUZZ_CHECK(r.starts[k] == joined.size() + 1);
    joined.insert(joined.end(), Text(r, k), Text(r, k) + n);
  }
  FUZZ_CHECK(joined.size() == r.total);
  // The two checks on total bound this read to the output's capacity bytes.
  FUZZ_CHECK(std::equal(joined.begin(), joined.end(), r.output.begin()));
  for (uint32_t i = r.total; i < capacity; ++i) FUZZ_CHECK(r.output[i] == 0);
  FUZZ_CHECK(r.starts[r.count] == r.total);
  for (uint32_t k = r.count + 1; k < kLineBuffers; ++k) FUZZ_CHECK(r.starts[k] == 0);
  for (uint32_t k = r.count; k < kLineBuffers; ++k) {
    FUZZ_CHECK(Length(r, k) == 0);
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(Text(r, k)[i] == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  quorlin_fuzz::FuzzInput input(data, size);
  // 0 to 5999, independent of the text's length, so the input may be cut short or leave room to
  // spare.
  const uint32_t capacity = input.Take<uint16_t>() % 6000;
  const std::vector<uint8_t> text(input.rest(), input.rest() + input.rest_size());
  const Result expected = Run(NormalizeScalar, text, capacity);
  // Checking the scalar result is enough, since the others must equal it in full.
  CheckInvariants(expected, capacity);
  for (const Candidate *candidate : quorlin_test::RunnableCandidates(kSlotNormalize)) {
    FUZZ_CHECK(Run(quorlin_test::As<NormalizeRoutine>(candidate), text, capacity) == expected);
  }
  FUZZ_CHECK(Run(Function02, text, capacity) == expected);
  return 0;
}
