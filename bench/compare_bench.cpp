// Naming, shared by every family's benchmarks and read by the report:
// "<family>/<routine>" with the size in bytes as the argument, and the label
// "candidate" (a routine called directly), "export" (the export as dispatched
// on this machine) or "peer" (what a user would call instead).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"

namespace {

const int64_t kSizes[] = {16, 256, 4096, 65536, 1 << 20};

void CompareEqual(benchmark::State &state, CompareRoutine compare, const char *label) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> a(n, 0x3C), b(n, 0x3C);
  for (auto _ : state) {
    benchmark::DoNotOptimize(compare(a.data(), b.data(), static_cast<uint32_t>(n)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetLabel(label);
}

uint8_t Memcmp(const void *a, const void *b, uint32_t n) {
  return n != 0 && std::memcmp(a, b, n) == 0;
}

const bool registered = [] {
  auto add = [](const std::string &name, CompareRoutine routine, const char *label) {
    auto *b =
        benchmark::RegisterBenchmark(("compare/" + name).c_str(), CompareEqual, routine, label);
    for (int64_t size : kSizes) b->Arg(size);
  };
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotCompare)) {
    add(c->name, quorlin_test::As<CompareRoutine>(c), "candidate");
  }
  add("Function04", Function04, "export");
  add("memcmp", Memcmp, "peer");
  return true;
}();

}  // namespace
