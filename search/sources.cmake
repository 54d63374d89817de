quorlin_sources(
  SCALAR search/search_scalar.cpp
  MMX search/search_mmx.cpp
  SSE2 search/search_sse2.cpp)
