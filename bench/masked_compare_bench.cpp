// Masked compare of equal blocks with every byte selected, beside memcmp,
// which is what a caller without a mask would use.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "quorlin.h"

namespace {

const int64_t kSizes[] = {16, 256, 4096, 65536};

void MaskedCompare(benchmark::State &state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> a(n, 0x3C), b(n, 0x3C);
  const std::vector<uint32_t> mask((n + 31) / 32, 0xFFFFFFFF);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Function08(a.data(), b.data(), static_cast<uint32_t>(n), mask.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetLabel("export");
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
  auto *masked = benchmark::RegisterBenchmark("masked_compare/Function08", MaskedCompare);
  auto *peer = benchmark::RegisterBenchmark("masked_compare/memcmp", Memcmp);
  for (int64_t size : kSizes) {
    masked->Arg(size);
    peer->Arg(size);
  }
  return true;
}();

}  // namespace
