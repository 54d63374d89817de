// Block move between disjoint buffers, each candidate beside memmove.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"

namespace {

// 1020 is the one size that is not a multiple of 8; split into 32-byte blocks it leaves 28 bytes
// over (31 * 32 = 992).
const int64_t kSizes[] = {8, 16, 32, 256, 1020, 4096, 65536, 1 << 20, 4 << 20, 16 << 20};

void MoveDisjoint(benchmark::State &state, MoveRoutine move, const char *label) {
  const size_t n = static_cast<size_t>(state.range(0));
  // Both vectors are filled here, so their pages are touched before the timed loop starts.
  std::vector<uint8_t> source(n, 0x5A), destination(n);
  for (auto _ : state) {
    move(source.data(), destination.data(), static_cast<uint32_t>(n));
    // Makes the compiler treat the copied bytes as read, so no iteration's stores can be dropped
    // as dead.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetLabel(label);
}

// Puts memmove's arguments in MoveRoutine's order, source first, so it runs through the same
// benchmark body.
void Memmove(const void *source, void *destination, uint32_t count) {
  std::memmove(destination, source, count);
}

// The initialiser runs during static initialisation, so registration needs no call from elsewhere.
const bool registered = [] {
  auto add = [](const std::string &name, MoveRoutine routine, const char *label) {
    auto *b = benchmark::RegisterBenchmark(("move/" + name).c_str(), MoveDisjoint, routine, label);
    for (int64_t size : kSizes) b->Arg(size);
  };
  for (const Candidate *c : quorlin_test::RunnableCandidates(kSlotMove)) {
    add(c->name, quorlin_test::As<MoveRoutine>(c), "candidate");
  }
  add("Function06", Function06, "export");
  add("memmove", Memmove, "peer");
  return true;
}();

}  // namespace
