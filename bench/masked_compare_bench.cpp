// Masked compare of equal blocks beside memcmp, which is what a caller
// without a mask would use: with every byte selected, and with a random mask
// (half the bits set), where whole words are rare and the bit loop does the work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "quorlin.h"

namespace {

const int64_t kSizes[] = {16, 256, 4096, 65536, 1 << 20};

std::vector<uint32_t> EveryByte(size_t words) { return std::vector<uint32_t>(words, 0xFFFFFFFF); }

std::vector<uint32_t> RandomMask(size_t words) {
  std::mt19937 generator(8);
  std::vector<uint32_t> mask(words);
  for (uint32_t &word : mask) word = static_cast<uint32_t>(generator());
  return mask;
}

void MaskedCompare(benchmark::State &state, std::vector<uint32_t> (*make_mask)(size_t)) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> a(n, 0x3C), b(n, 0x3C);
  const std::vector<uint32_t> mask = make_mask((n + 31) / 32);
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
  auto *masked =
      benchmark::RegisterBenchmark("masked_compare/Function08", MaskedCompare, EveryByte);
  // The random mask is a family of its own, so each export has memcmp beside it.
  auto *random =
      benchmark::RegisterBenchmark("masked_compare_random/Function08", MaskedCompare, RandomMask);
  auto *peer = benchmark::RegisterBenchmark("masked_compare/memcmp", Memcmp);
  auto *random_peer = benchmark::RegisterBenchmark("masked_compare_random/memcmp", Memcmp);
  for (int64_t size : kSizes) {
    for (auto *benchmark : {masked, random, peer, random_peer}) benchmark->Arg(size);
  }
  return true;
}();

}  // namespace
