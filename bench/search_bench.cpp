// The buffer search and the string position on the same shapes: 8- and
// 16-byte patterns in 1 KiB (16 bytes is the attach timing's shape), 8, 16
// and 32 bytes near the end of 1 MiB of text, and 1 MiB of one byte repeated
// with a 16-byte pattern of that byte and one other: the other byte first
// ("repeated", where a first-byte filter rejects every window) or in the
// middle ("repeated_middle", where every window passes the first and last
// bytes and fails half way). Names are "search/<routine>/<bytes>/<pattern
// bytes>", "search_repeated/..." and "search_repeated_middle/..." for the
// repeated buffers, and likewise "position".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"

namespace {

enum Text { kRandomText, kRepeated, kRepeatedMiddle };

struct Shape {
  Text text;
  int64_t bytes;
  int64_t pattern_bytes;
};

const Shape kShapes[] = {{kRandomText, 1024, 8},        {kRandomText, 1024, 16},
                         {kRandomText, 1 << 20, 8},     {kRandomText, 1 << 20, 16},
                         {kRandomText, 1 << 20, 32},    {kRepeated, 1 << 20, 16},
                         {kRepeatedMiddle, 1 << 20, 16}};

const char *const kFamilySuffix[] = {"/", "_repeated/", "_repeated_middle/"};

// Letters and spaces; the pattern is the text's own, ending 64 bytes before
// the end. Repeated: one byte throughout, and at the very end the pattern,
// the same byte with a different first one (or middle one).
struct Input {
  std::vector<char> storage;  // 4 length bytes, then the buffer
  std::string pattern_storage;
  int64_t expected;
  std::string_view buffer() const { return {storage.data() + 4, storage.size() - 4}; }
  std::string_view pattern() const {
    return {pattern_storage.data() + 4, pattern_storage.size() - 4};
  }
};

std::string Prefixed(std::string_view text) {
  const int32_t n = static_cast<int32_t>(text.size());
  return std::string(reinterpret_cast<const char *>(&n), 4) + std::string(text);
}

Input MakeInput(const Shape &shape) {
  const size_t n = static_cast<size_t>(shape.bytes), m = static_cast<size_t>(shape.pattern_bytes);
  std::string text(n, 'a');
  size_t at = n - m;
  if (shape.text == kRepeated) {
    text[at] = 'b';
  } else if (shape.text == kRepeatedMiddle) {
    text[at + m / 2] = 'b';
  } else {
    std::mt19937 random(7);
    for (char &c : text) c = "abcdefghijklmnopqrstuvwxyz    "[random() % 30];
    at = n - 64 - m;
  }
  const std::string prefixed = Prefixed(text);
  return {std::vector<char>(prefixed.begin(), prefixed.end()), Prefixed(text.substr(at, m)),
          static_cast<int64_t>(text.find(text.substr(at, m)))};
}

using Finder = std::function<int64_t(std::string_view buffer, std::string_view pattern)>;

void FindIn(benchmark::State &state, Shape shape, Finder find, int64_t base, const char *label) {
  const Input input = MakeInput(shape);
  if (find(input.buffer(), input.pattern()) != input.expected + base) {
    state.SkipWithError("wrong result");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(find(input.buffer(), input.pattern()));
    benchmark::ClobberMemory();
  }
  // The bytes a call reads: up to the end of the first match.
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations()) *
      std::min(shape.bytes, input.expected + static_cast<int64_t>(input.pattern().size())));
  state.SetLabel(label);
}

Finder Through(SearchRoutine search) {
  return [search](std::string_view b, std::string_view p) -> int64_t {
    return search(b.data(), p.data(), static_cast<int32_t>(b.size()),
                  static_cast<int32_t>(p.size()));
  };
}

int64_t Memmem(std::string_view b, std::string_view p) {
  const void *at = memmem(b.data(), b.size(), p.data(), p.size());
  return at == nullptr ? -1 : static_cast<const char *>(at) - b.data();
}

// Built on every call, as Function01 builds its table on every call.
int64_t Horspool(std::string_view b, std::string_view p) {
  const auto at =
      std::search(b.begin(), b.end(), std::boyer_moore_horspool_searcher(p.begin(), p.end()));
  return at == b.end() ? -1 : at - b.begin();
}

// Function09 reads the lengths before the first characters.
int64_t Position(std::string_view b, std::string_view p) { return Function09(p.data(), b.data()); }

int64_t ViewFind(std::string_view b, std::string_view p) {
  const size_t at = b.find(p);
  return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

void Add(const std::string &family, const std::string &name, Finder find, int64_t base,
         const char *label) {
  for (const Shape &shape : kShapes) {
    const std::string full = family + kFamilySuffix[shape.text] + name;
    benchmark::RegisterBenchmark(full.c_str(), FindIn, shape, find, base, label)
        ->Args({shape.bytes, shape.pattern_bytes});
  }
}

const bool registered = [] {
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotSearch)) {
    Add("search", c->name, Through(quorlin_test::As<SearchRoutine>(c)), 0, "candidate");
  }
  Add("search", "Function01", Through(Function01), 0, "export");
  Add("search", "memmem", Memmem, 0, "peer");
  Add("search", "boyer_moore_horspool_searcher", Horspool, 0, "peer");
  Add("position", "Function09", Position, 1, "export");
  Add("position", "string_view::find", ViewFind, 1, "peer");
  Add("position", "memmem", Memmem, 0, "peer");
  return true;
}();

}  // namespace
