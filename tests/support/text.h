// Input for the text normaliser, shared by its tests and its benchmarks.
#ifndef QUORLIN_TESTS_SUPPORT_TEXT_H
#define QUORLIN_TESTS_SUPPORT_TEXT_H

#include <cstdint>
#include <string>

namespace quorlin_test {

// n deterministic bytes of what the normaliser meets: words, white space,
// line feeds, bytes it drops, runs longer than a line, and percent-escapes,
// some escaped twice over, some encoding line feeds, some malformed.
std::string MixedText(size_t n, uint32_t seed);

}  // namespace quorlin_test

#endif
