// Function02 per input byte, each candidate and the export as dispatched, on
// mixed text with escapes (some escaped twice, so decoding takes several
// passes). Its line feeds come often enough that the walk reaches the 499-line
// limit part way through, as it does on any long input.
#include <string>
#include <vector>

#include "bench/cycles.h"
#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/text.h"

namespace {

const int64_t kSizes[] = {65536};

void Normalize(benchmark::State &state, NormalizeRoutine normalize, const char *label) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const std::string input = quorlin_test::MixedText(n, 7);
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
    auto *b = benchmark::RegisterBenchmark(("text/" + name).c_str(), Normalize, routine, label);
    for (int64_t size : kSizes) b->Arg(size);
  };
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotNormalize)) {
    add(c->name, quorlin_test::As<NormalizeRoutine>(c), "candidate");
  }
  add("Function02", Function02, "export");
  return true;
}();

}  // namespace
