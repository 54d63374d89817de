// The MULX candidate's row, r += a b for one limb b, alone: "powmod_row/
// AddMul1/<limbs>". Nearly all of a full-length exponentiation is this row,
// over the modulus's limbs in the reductions and products and over every
// shorter length in the squares' triangles. "cycles_per_product" is in the
// core's own cycles: the time-stamp counter's ticks scaled by a chain of
// dependent additions (one cycle each) timed beside the row, since the core
// runs faster than the counter ticks.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/cycles.h"
#include "bignum/rows_adx.h"
#include "tests/support/cpu.h"

namespace {

// Ticks of the time-stamp counter per core cycle.
double TicksPerCycle() {
  constexpr int64_t kAdditions = 8 << 20;
  uint64_t x = 1;
  const uint64_t start = quorlin_bench::Ticks();
  for (int64_t k = 0; k < kAdditions; k += 8) {
    __asm__ volatile(
        "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
        "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
        : "+r"(x)
        : "r"(x));
  }
  return static_cast<double>(quorlin_bench::Ticks() - start) / kAdditions;
}

void AddMulRow(benchmark::State &state) {
  if (!quorlin_test::CpuCanRun(kNeedsAdx)) {
    state.SkipWithError("no MULX and ADX on this processor");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  std::mt19937_64 random(n);
  std::vector<uint64_t> r(n), a(n);
  for (int i = 0; i < n; ++i) {
    r[i] = random();
    a[i] = random();
  }
  const uint64_t b = random();
  uint64_t carries = 0;
  const uint64_t start = quorlin_bench::Ticks();
  for (auto _ : state) {
    carries += quorlin_bignum::AddMul1(r.data(), a.data(), n, b);
    benchmark::DoNotOptimize(carries);
    benchmark::ClobberMemory();
  }
  const uint64_t ticks = quorlin_bench::Ticks() - start;
  const double products = static_cast<double>(state.iterations()) * n;
  state.counters["cycles_per_product"] = static_cast<double>(ticks) / TicksPerCycle() / products;
  state.SetItemsProcessed(static_cast<int64_t>(products));
}

BENCHMARK(AddMulRow)
    ->Name("powmod_row/AddMul1")
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Arg(16)
    ->Arg(31)
    ->Arg(32)
    ->Arg(63)
    ->Arg(64)
    ->Arg(128);

}  // namespace
