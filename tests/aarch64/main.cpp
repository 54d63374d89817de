// Runs every group of the AArch64 candidate tests and reports which failed.
#include <sys/auxv.h>

#include <cstdio>
#include <cstring>

#include "tests/aarch64/check.h"
#include "tests/aarch64/groups.h"

namespace quorlin_a64 {

namespace {
// Runs the listed groups in turn and turns their failures into printed lines and an exit code.
// Report adds to two tallies: the one in Counts() lasts for the whole run, while group_failures
// covers the current group and decides its ok or FAILED.
int group_failures = 0;
}

Tally &Counts() {
  static Tally tally;
  return tally;
}

bool Report(bool ok, const char *file, int line, const char *what, const std::string &detail) {
  ++Counts().checks;
  if (ok) return false;
  ++Counts().failures;
  ++group_failures;
  std::fprintf(stderr, "%s:%d: failed: %s\n    %s\n", file, line, what, detail.c_str());
  // True asks the caller to stop: failures one to four return false, the fifth returns true.
  return group_failures >= 5;  // leave the group after five
}

bool HasPmull() { return (getauxval(AT_HWCAP) & HWCAP_PMULL) != 0; }
bool HasSha3() { return (getauxval(AT_HWCAP) & HWCAP_SHA3) != 0; }

}  // namespace quorlin_a64

int main(int argc, char **argv) {
  using namespace quorlin_a64;
  int failed_groups = 0;
  for (const Group &group : AllGroups()) {
    if (argc > 1 && std::strstr(group.name, argv[1]) == nullptr) continue;
    // Must be reset before run(), or one failed group would mark the later ones as failed.
    group_failures = 0;
    const long before = Counts().checks;
    group.run();
    std::printf("%-48s %s (%ld checks)\n", group.name, group_failures == 0 ? "ok" : "FAILED",
                Counts().checks - before);
    if (group_failures != 0) ++failed_groups;
  }
  std::printf("PMULL %s, SHA3 %s; %ld checks, %ld failed, %d groups failed\n",
              HasPmull() ? "present" : "absent", HasSha3() ? "present" : "absent", Counts().checks,
              Counts().failures, failed_groups);
  return failed_groups == 0 ? 0 : 1;
}
