#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"

namespace {

const int64_t kSizes[] = {16, 256, 4096, 65536};

void CompareEqual(benchmark::State &state, CompareRoutine compare) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> a(n, 0x3C), b(n, 0x3C);
  for (auto _ : state) {
    benchmark::DoNotOptimize(compare(a.data(), b.data(), static_cast<uint32_t>(n)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

uint8_t QUORLIN_REGCALL Memcmp(const void *a, const void *b, uint32_t n) {
  return n != 0 && std::memcmp(a, b, n) == 0;
}

// Every runnable candidate and memcmp, at each size.
const bool registered = [] {
  auto add = [](const std::string &name, CompareRoutine routine) {
    auto *b = benchmark::RegisterBenchmark(("compare/" + name).c_str(), CompareEqual, routine);
    for (int64_t size : kSizes) b->Arg(size);
  };
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotCompare)) {
    add(c->name, quorlin_test::As<CompareRoutine>(c));
  }
  add("memcmp", Memcmp);
  return true;
}();

}  // namespace
