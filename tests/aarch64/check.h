// A small checking kit for the AArch64 candidate tests, which run under
// qemu-aarch64 before the library itself builds for AArch64: each group is a
// function, a failing check prints what it compared and the run goes on, and
// the program's status says whether anything failed.
#ifndef QUORLIN_TESTS_AARCH64_CHECK_H
#define QUORLIN_TESTS_AARCH64_CHECK_H

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace quorlin_a64 {

struct Tally {
  long checks = 0;
  long failures = 0;
};

Tally &Counts();

// Stops printing after a few failures per group, so one fault does not bury the rest.
bool Report(bool ok, const char *file, int line, const char *what, const std::string &detail);

}  // namespace quorlin_a64

#define A64_CHECK(cond, detail_stream)                                               \
  do {                                                                               \
    const bool a64_ok_ = static_cast<bool>(cond);                                    \
    if (!a64_ok_) {                                                                  \
      std::ostringstream a64_out_;                                                   \
      a64_out_ << detail_stream;                                                     \
      if (::quorlin_a64::Report(false, __FILE__, __LINE__, #cond, a64_out_.str())) { \
        return;                                                                      \
      }                                                                              \
    } else {                                                                         \
      ::quorlin_a64::Report(true, __FILE__, __LINE__, "", std::string());            \
    }                                                                                \
  } while (0)

#endif
