quorlin_sources(
  SCALAR memory/compare_scalar.cpp memory/move_scalar.cpp memory/masked_compare.cpp
  MMX memory/compare_mmx.cpp memory/move_mmx.cpp
  SSE2 memory/compare_sse2.cpp memory/move_sse2.cpp
  AVX2 memory/compare_avx2.cpp memory/masked_compare_avx2.cpp memory/move_avx2.cpp
  AVX512 memory/masked_compare_avx512.cpp
  NEON memory/compare_neon.cpp memory/move_neon.cpp)
# The string moves' plain loop (scalar/string_ops.h) stays a loop.
set_property(SOURCE memory/move_scalar.cpp memory/move_sse2.cpp APPEND PROPERTY
  COMPILE_OPTIONS ${QUORLIN_PLAIN_LOOP_FLAGS})
