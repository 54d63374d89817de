// Each transform slot's candidates and Function07 beside the loop a user
// would write instead (bench/transform_peer.cpp), operation by operation.
// 255 bytes is the size the attach-time timing uses.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/transform_peer.h"
#include "frame/dispatch.h"
#include "quorlin.h"
#include "tests/support/cpu.h"

namespace {

const int64_t kSizes[] = {255, 4096, 1 << 20};

const uint32_t kWidths[] = {1, 2, 4, 8};

// call(source, destination, count, operand), on one operand for every
// operation: its first byte is the rotate byte, 29.
template <typename Call>
void Transform(benchmark::State &state, Call call, const char *label) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<uint64_t> source(n / 8 + 1, 0x0123456789ABCDEFu), destination(n / 8 + 1);
  const uint64_t operand = 0x1D1D1D1D1D1D1D1Du;
  for (auto _ : state) {
    call(source.data(), destination.data(), static_cast<uint32_t>(n), &operand);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetLabel(label);
}

const bool registered = [] {
  auto add = [](const std::string &name, auto call, const char *label) {
    auto *b = benchmark::RegisterBenchmark(
        ("transform/" + name).c_str(),
        [call, label](benchmark::State &state) { Transform(state, call, label); });
    for (int64_t size : kSizes) b->Arg(size);
  };
  for (int index = 1; index <= 9; ++index) {
    for (int table = 0; table < 4; ++table) {
      const int slot = QUORLIN_TRANSFORM_SLOT(table, index);
      const std::vector<const Candidate *> candidates = quorlin_test::RunnableCandidates(slot);
      for (const Candidate *c : candidates) {
        add(c->name, quorlin_test::As<TransformRoutine>(c), "candidate");
      }
      const uint32_t selector = static_cast<uint32_t>(index) << 16 | kWidths[table];
      const std::string entry = candidates.front()->name;  // the scalar default
      add(
          "Function07_" + entry,
          [selector](const void *s, void *d, uint32_t n, const void *k) {
            Function07(s, d, n, k, selector);
          },
          "export");
      add("loop_" + entry, quorlin_bench::kTransformPeers[table][index - 1], "peer");
    }
  }
  return true;
}();

}  // namespace
