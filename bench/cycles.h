// Cycles beside the time: the time-stamp counter, read around the whole timed
// loop. It ticks at the processor's nominal clock, so with frequency scaling
// its "cycles" are nominal ones.
#ifndef QUORLIN_BENCH_CYCLES_H
#define QUORLIN_BENCH_CYCLES_H

#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <cstdint>

namespace quorlin_bench {

inline uint64_t Ticks() { return __rdtsc(); }

// Bytes per second and per cycle for a loop that handled bytes_per_iteration
// on each iteration and took `ticks` in all, with the row's label.
inline void ReportBytes(benchmark::State &state, size_t bytes_per_iteration, uint64_t ticks,
                        const char *label) {
  const auto bytes = static_cast<int64_t>(state.iterations() * bytes_per_iteration);
  state.SetBytesProcessed(bytes);
  if (ticks != 0) {
    state.counters["bytes_per_cycle"] = static_cast<double>(bytes) / static_cast<double>(ticks);
  }
  state.SetLabel(label);
}

}  // namespace quorlin_bench

#endif
