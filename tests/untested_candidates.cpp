// Prints the candidates that the tests run here could not test, one line per
// reason, and "every candidate runs here" when there are none. The tests run
// every candidate this processor runs, less what QUORLIN_DISABLE removes.
#include <cstdio>

#include "frame/cpu_features.h"
#include "tests/support/untested.h"

int main() {
  const CpuFeatures processor = DecodeCpuFeatures(&LiveAttachPlatform);
  const CpuFeatures used = ReadCpuFeatures();
  const std::vector<std::string> lines =
      quorlin_test::UntestedCandidates(Candidates, CandidateCount, processor, used);
  if (lines.empty()) std::printf("every candidate runs here\n");
  for (const std::string &line : lines) std::printf("%s\n", line.c_str());
  return 0;
}
