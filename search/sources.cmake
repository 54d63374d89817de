quorlin_sources(
  SCALAR search/search_scalar.cpp search/position.cpp
  MMX search/search_mmx.cpp
  SSE2 search/search_sse2.cpp
  AVX2 search/search_avx2.cpp
  NEON search/search_neon.cpp)
# The table fill's plain loop (scalar/string_ops.h) stays a loop.
set_property(SOURCE search/search_scalar.cpp APPEND PROPERTY
  COMPILE_OPTIONS ${QUORLIN_PLAIN_LOOP_FLAGS})
