#include "scalar/string_ops.h"
#include "search/search.h"
#include "search/search_scan.h"

namespace {

// One repeated 32-bit string store on x86, so that no compiler turns a plain
// loop into vector stores in the native build.
__attribute__((always_inline)) inline void FillScalar(int32_t *table, int32_t value) {
  StoreWords32(table, static_cast<uint32_t>(value), kSkipEntries);
}

}  // namespace

extern "C" int32_t QUORLIN_STDCALL SearchScalar(const void *buffer, const void *pattern,
                                                int32_t buffer_length, int32_t pattern_length) {
  return SearchFilledBy(FillScalar, buffer, pattern, buffer_length, pattern_length);
}
