// The test groups of each family.
#ifndef QUORLIN_TESTS_AARCH64_GROUPS_H
#define QUORLIN_TESTS_AARCH64_GROUPS_H

#include <vector>

namespace quorlin_a64 {

// Joins the test lists of all families into one sequence of named functions, which main filters by
// name and runs one after another.
struct Group {
  const char *name;
  void (*run)();
};

std::vector<Group> MemoryGroups();
std::vector<Group> TransformGroups();
std::vector<Group> ChecksumGroups();
std::vector<Group> SearchGroups();
std::vector<Group> MaskedCompareGroups();
std::vector<Group> NormalizeGroups();
std::vector<Group> PowModGroups();

inline std::vector<Group> AllGroups() {
  std::vector<Group> all;
  // The families run in this order, which differs from the declarations above. A new family must
  // be listed here to run.
  for (auto *family : {MemoryGroups, MaskedCompareGroups, TransformGroups, ChecksumGroups,
                       SearchGroups, NormalizeGroups, PowModGroups}) {
    for (const Group &g : family()) all.push_back(g);
  }
  return all;
}

bool HasPmull();
bool HasSha3();

}  // namespace quorlin_a64

#endif
