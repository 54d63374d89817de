// Function06 as the native library exports it: whichever candidate slot 4
// holds, the export moves overlapping ranges in both directions correctly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/dispatch.h"
#include "tests/support/cpu.h"
#include "tests/support/guarded.h"

namespace quorlin_test {
namespace {

// Puts each runnable candidate into the dispatch slot in turn, calls the export on a single
// buffer, and compares the result with a move between two separate vectors.
TEST(Function06, MovesThroughWhicheverCandidateSlot4Holds) {
  const Routine held = DispatchTable[kSlotMove];
  for (const Candidate *c : RunnableCandidates(kSlotMove)) {
    DispatchTable[kSlotMove] = c->routine;
    for (int shift : {-9, -1, 0, 1, 8, 9}) {
      for (uint32_t n : {0u, 7u, 33u, 1000u, 1024u}) {
        // The 32 extra bytes put 16 on each side of the source range, so a shift of 9 still ends 7
        // bytes inside the buffer.
        GuardedBuffer buffer(n + 32, 0);
        const std::vector<uint8_t> before = RandomBytes(buffer.size(), n + 7);
        std::memcpy(buffer.data(), before.data(), buffer.size());
        std::vector<uint8_t> expected = before;
        std::memmove(expected.data() + 16 + shift, before.data() + 16, n);
        Function06(buffer.data() + 16, buffer.data() + 16 + shift, n);
        // Covers the margins too, so a stray write beside the destination also fails.
        EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), buffer.size()), 0)
            << c->name << " shift " << shift << " n=" << n;
        EXPECT_TRUE(buffer.GuardsIntact()) << c->name;
      }
    }
  }
  // Reached even after a mismatch, because EXPECT does not return as ASSERT would; otherwise the
  // last candidate would stay in the slot for later tests.
  DispatchTable[kSlotMove] = held;
}

}  // namespace
}  // namespace quorlin_test
