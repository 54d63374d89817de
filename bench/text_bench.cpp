// Function02 per input byte, each candidate and the export as dispatched, on
// mixed text with escapes (some escaped twice, so decoding takes several
// passes) and on text with none (prose, a line feed every 57 bytes). Line
// feeds come often enough in both that the walk reaches the 499-line limit,
// in the mixed text near its end, in the other half way through.
#include <string>
#include <vector>

#include "bench/cycles.h"
#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/text.h"

namespace {

const int64_t kSizes[] = {65536};

std::string PlainText(size_t n) {
  static const char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789!\n";
  std::string text;
  while (text.size() < n) text += kLine;
  text.resize(n);
  return text;
}

void Normalize(benchmark::State &state, NormalizeRoutine normalize, const char *label,
               bool escapes) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const std::string input = escapes ? quorlin_test::MixedText(n, 7) : PlainText(n);
  std::vector<uint8_t> output(n), text(500 * 260);
  std::vector<uint32_t> starts(500);
  std::vector<uint8_t *> lines;
  for (int j = 0; j < 500; ++j) lines.push_back(&text[260 * j + 4]);
  uint32_t count, total;
  const uint64_t start = quorlin_bench::Ticks();
  for (auto _ : state) {
    benchmark::DoNotOptimize(normalize(output.data(),
                                       reinterpret_cast<const uint8_t *>(input.data()),
                                       starts.data(), lines.data(), &count, &total, n, n));
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = count;
  quorlin_bench::ReportBytes(state, n, quorlin_bench::Ticks() - start, label);
}

const bool registered = [] {
  auto add = [](const std::string &name, NormalizeRoutine routine, const char *label) {
    for (bool escapes : {true, false}) {
      const std::string full = std::string(escapes ? "text/" : "text_plain/") + name;
      auto *b = benchmark::RegisterBenchmark(full.c_str(), Normalize, routine, label, escapes);
      for (int64_t size : kSizes) b->Arg(size);
    }
  };
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotNormalize)) {
    add(c->name, quorlin_test::As<NormalizeRoutine>(c), "candidate");
  }
  add("Function02", Function02, "export");
  return true;
}();

}  // namespace
