quorlin_sources(
  SCALAR search/search_scalar.cpp search/position.cpp
  MMX search/search_mmx.cpp
  SSE2 search/search_sse2.cpp
  AVX2 search/search_avx2.cpp)
