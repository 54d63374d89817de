// Function07 against the plain -O3 loop, interleaved: each round times a
// burst of export calls and then a burst of loop calls on the same buffers,
// so that both meet the same load from the rest of the machine; the medians
// over all rounds give the time ratio export / loop per slot and size.
// `transform_ratio [ROUNDS] [ROUTINE...]`: with routine names (XorBAvx2, ...)
// the named candidates, called directly, stand in for the export. Run it
// pinned to one core (taskset -c N).
#include <x86intrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/transform_peer.h"
#include "frame/candidates.h"
#include "frame/dispatch.h"
#include "quorlin.h"

namespace {

const uint32_t kSizes[] = {255, 4096, 1 << 20};
const uint32_t kWidths[] = {1, 2, 4, 8};

uint64_t Median(std::vector<uint64_t> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

template <typename Call>
uint64_t Burst(Call call, int calls) {
  const uint64_t start = __rdtsc();
  for (int i = 0; i < calls; ++i) call();
  return __rdtsc() - start;
}

}  // namespace

int main(int argc, char **argv) {
  // Function04's file holds the load-time attach: named here, the static
  // library's copy of it joins the program, and the table is filled.
  void (*volatile attach_unit)(void) = reinterpret_cast<void (*)(void)>(&Function04);
  (void)attach_unit;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 201;
  std::vector<std::string> named(argv + (argc > 1 ? 2 : 1), argv + argc);
  std::printf("%-8s %-11s", "slot", "routine");
  for (uint32_t size : kSizes) std::printf(" %9u", size);
  std::printf("\n");
  double worst[3] = {};
  for (int table = 0; table < 4; ++table) {
    for (int index = QUORLIN_XOR; index <= QUORLIN_DEC; ++index) {
      const int slot = QUORLIN_TRANSFORM_SLOT(table, index);
      TransformRoutine direct = nullptr;
      const char *name = nullptr;
      for (uint32_t i = 0; i < CandidateCount; ++i) {
        const Candidate &c = Candidates[i];
        if (c.slot != slot) continue;
        if (name == nullptr) name = c.name;  // the scalar default names the slot
        for (const std::string &n : named) {
          if (n == c.name) direct = reinterpret_cast<TransformRoutine>(c.routine);
        }
      }
      if (!named.empty() && direct == nullptr) continue;
      const uint32_t selector = static_cast<uint32_t>(index) << 16 | kWidths[table];
      const TransformRoutine loop = quorlin_bench::kTransformPeers[table][index - 1];
      const Candidate *chosen = FindCandidate(DispatchTable[slot]);
      std::printf("%-8s %-11s", name, direct != nullptr ? "direct" : chosen->name);
      for (int s = 0; s < 3; ++s) {
        const uint32_t n = kSizes[s];
        std::vector<uint64_t> source(n / 8 + 1, 0x0123456789ABCDEFu), destination(n / 8 + 1);
        const uint64_t operand = 0x1D1D1D1D1D1D1D1Du;
        // Bursts of some microseconds: the time-stamp counter moves in steps, and
        // reading it costs as much as a short call.
        const int calls = n <= 4096 ? static_cast<int>((1u << 19) / (n + 64)) : 1;
        std::vector<uint64_t> ours, theirs;
        auto export_call = [&] {
          if (direct != nullptr) {
            direct(source.data(), destination.data(), n, &operand);
          } else {
            Function07(source.data(), destination.data(), n, &operand, selector);
          }
          __asm__ volatile("" ::: "memory");
        };
        auto loop_call = [&] {
          loop(source.data(), destination.data(), n, &operand);
          __asm__ volatile("" ::: "memory");
        };
        for (int r = 0; r < rounds; ++r) {
          ours.push_back(Burst(export_call, calls));
          theirs.push_back(Burst(loop_call, calls));
        }
        const double ratio =
            static_cast<double>(Median(ours)) / static_cast<double>(Median(theirs));
        worst[s] = std::max(worst[s], ratio);
        std::printf(" %9.3f", ratio);
      }
      std::printf("\n");
    }
  }
  std::printf("%-20s", "worst");
  for (double w : worst) std::printf(" %9.3f", w);
  std::printf("\n");
  return 0;
}
