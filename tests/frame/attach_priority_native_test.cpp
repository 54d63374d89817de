// The stand-in for the real-time priority class: the loading thread's nice
// value, lowered as far as RLIMIT_NICE grants and put back as it was read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "frame/attach.h"
#include "tests/frame/simulated_processor.h"

namespace quorlin_test {
namespace {

int OwnNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

// Sets RLIMIT_NICE for the scope of a test and puts the old limit back.
class NiceLimit {
 public:
  explicit NiceLimit(rlim_t soft) {
    getrlimit(RLIMIT_NICE, &saved_);
    rlimit wanted = saved_;
    wanted.rlim_cur = soft;
    if (wanted.rlim_max != RLIM_INFINITY && wanted.rlim_max < soft) wanted.rlim_max = soft;
    ok_ = setrlimit(RLIMIT_NICE, &wanted) == 0;
  }
  ~NiceLimit() { setrlimit(RLIMIT_NICE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_;
  bool ok_;
};

struct NiceCase {
  int start;     // the thread's nice value before
  rlim_t limit;  // RLIMIT_NICE
  int during;    // what the raise leaves
};

// Runs on a thread of its own, so that the nice values it sets die with it.
TEST(NativePriority, RaisesAsFarAsTheLimitGrantsAndRestoresWhatItRead) {
  const NiceCase kCases[] = {
      {3, 0, 3},    // no grant: unchanged
      {3, 25, -5},  // 20 - 25
      {3, 20, 0},   // 20 - 20
      {3, RLIM_INFINITY, -20},
      {3, 60, -20},
      {-10, 25, -10},  // already above what the limit grants: left alone
      {19, 1, 19},
  };
  int ran = 0;
  for (const NiceCase &c : kCases) {
    NiceLimit limit(c.limit);
    if (!limit.ok()) continue;  // above the hard limit, which only privileges raise
    int start = 0, during = 0, after = 0;
    bool set = false;
    std::thread([&] {
      set = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), c.start) == 0;
      start = OwnNice();
      const int32_t saved = LiveAttachPlatform.raise_priority();
      during = OwnNice();
      LiveAttachPlatform.restore_priority(saved);
      after = OwnNice();
    }).join();
    if (!set) continue;  // a start above the current priority needs privileges
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(during, c.during) << "start " << c.start << " limit " << c.limit;
    EXPECT_EQ(after, c.start) << "start " << c.start << " limit " << c.limit;
    ++ran;
  }
  if (ran < static_cast<int>(std::size(kCases))) {
    std::printf("ran %d of %zu cases: the others need privileges to set up\n", ran,
                std::size(kCases));
  }
}

int nice_while_timed = 0;

void QUORLIN_REGCALL NiceRecordingMove(const void *, void *, uint32_t) {
  nice_while_timed = OwnNice();
}

// A full simulated attach with the live priority functions: the move job
// runs raised, and afterwards the thread is back where it was.
TEST(NativePriority, AttachTimesRaisedAndLeavesThePriorityAsItFoundIt) {
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NICE, &limit), 0);
  const int granted = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40
                          ? -20
                          : 20 - static_cast<int>(limit.rlim_cur);
  const Candidate list[] = {
      {kSlotMove, kVariantScalar, kNeedsNothing, "NiceRecordingMove",
       reinterpret_cast<Routine>(&NiceRecordingMove)},
  };
  int after = 0;
  std::thread([&] {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 7);
    Routine table[kSlotCount] = {};
    alignas(16) static uint8_t work_area[kWorkAreaSize];
#if QUORLIN_ARCH_X86
    const AttachPlatform platform = OnTimedProcessor(LiveAttachPlatform);
    const AttachContext context = ThreeDNowAttach(&platform, table, list, 1, work_area);
#else
    // Elsewhere the native rule, told to time a slot's only candidate too.
    const AttachContext context = {&LiveAttachPlatform, list, 1, kRuleFastestRunnable, table,
                                   work_area,           1};
#endif
    RunAttach(&context);
    after = OwnNice();
  }).join();
  EXPECT_EQ(nice_while_timed, std::min(granted, 7));
  EXPECT_EQ(after, 7);
}

}  // namespace
}  // namespace quorlin_test
