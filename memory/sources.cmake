quorlin_sources(
  SCALAR memory/compare_scalar.cpp
  MMX memory/compare_mmx.cpp
  SSE2 memory/compare_sse2.cpp)
