// The priority class around the timing, with the live KERNEL32 functions.
#include <gtest/gtest.h>
#include <windows.h>

#include "frame/attach.h"
#include "tests/frame/simulated_processor.h"

namespace quorlin_test {
namespace {

DWORD class_while_timed = 0;

void QUORLIN_REGCALL ClassRecordingMove(const void *, void *, uint32_t) {
  class_while_timed = GetPriorityClass(GetCurrentProcess());
}

// A full simulated attach: the move job runs at the class the system grants
// for real-time, and afterwards the process has the class it had before, not
// merely the normal one.
TEST(Win32Priority, AttachTimesRaisedAndPutsTheSavedClassBack) {
  const Candidate list[] = {
      {kSlotMove, kVariantScalar, kNeedsNothing, "ClassRecordingMove",
       reinterpret_cast<Routine>(&ClassRecordingMove)},
  };
  for (DWORD before : {DWORD{BELOW_NORMAL_PRIORITY_CLASS}, DWORD{IDLE_PRIORITY_CLASS},
                       DWORD{NORMAL_PRIORITY_CLASS}}) {
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), before));
    class_while_timed = 0;
    Routine table[kSlotCount] = {};
    alignas(16) static uint8_t work_area[kWorkAreaSize];
    const AttachPlatform platform = OnTimedProcessor(LiveAttachPlatform);
    const AttachContext context = ThreeDNowAttach(&platform, table, list, 1, work_area);
    RunAttach(&context);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), before);
    // Without the privilege Windows grants HIGH for REALTIME; both are above `before`.
    EXPECT_TRUE(class_while_timed == REALTIME_PRIORITY_CLASS ||
                class_while_timed == HIGH_PRIORITY_CLASS)
        << std::hex << class_while_timed;
  }
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

}  // namespace
}  // namespace quorlin_test
