// Masked compare of equal blocks beside memcmp, which is what a caller
// without a mask would use: with every byte selected, and with a random mask
// (half the bits set), where whole words are rare and the bit loop does the
// work. Function08 as dispatched, and each candidate this processor runs
// called directly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "memory/masked_compare.h"
#include "quorlin.h"
#include "tests/support/cpu.h"

namespace {

const int64_t kSizes[] = {16, 256, 4096, 65536, 1 << 20};

std::vector<uint32_t> EveryByte(size_t words) { return std::vector<uint32_t>(words, 0xFFFFFFFF); }

std::vector<uint32_t> RandomMask(size_t words) {
  std::mt19937 generator(8);
  std::vector<uint32_t> mask(words);
  for (uint32_t &word : mask) word = static_cast<uint32_t>(generator());
  return mask;
}

void MaskedCompare(benchmark::State &state, MaskedCompareRoutine compare,
                   std::vector<uint32_t> (*make_mask)(size_t), const char *label) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> a(n, 0x3C), b(n, 0x3C);
  const std::vector<uint32_t> mask = make_mask((n + 31) / 32);
  for (auto _ : state) {
    benchmark::DoNotOptimize(compare(a.data(), b.data(), static_cast<uint32_t>(n), mask.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetLabel(label);
}

void Memcmp(benchmark::State &state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> a(n, 0x3C), b(n, 0x3C);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), n));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetLabel("peer");
}

const bool registered = [] {
  std::vector<benchmark::internal::Benchmark *> all;
  // The random mask is a family of its own, so each routine has memcmp beside it.
  auto add = [&](const std::string &name, MaskedCompareRoutine compare, const char *label) {
    all.push_back(benchmark::RegisterBenchmark(("masked_compare/" + name).c_str(), MaskedCompare,
                                               compare, EveryByte, label));
    all.push_back(benchmark::RegisterBenchmark(("masked_compare_random/" + name).c_str(),
                                               MaskedCompare, compare, RandomMask, label));
  };
  for (uint32_t i = 0; i < MaskedCompareCandidateCount; ++i) {
    const MaskedCompareCandidate &c = MaskedCompareCandidates[i];
    if (quorlin_test::CpuCanRun(c.needs)) add(c.name, c.routine, "candidate");
  }
  add("Function08", Function08, "export");
  all.push_back(benchmark::RegisterBenchmark("masked_compare/memcmp", Memcmp));
  all.push_back(benchmark::RegisterBenchmark("masked_compare_random/memcmp", Memcmp));
  for (benchmark::internal::Benchmark *b : all) {
    for (int64_t size : kSizes) b->Arg(size);
  }
  return true;
}();

}  // namespace
