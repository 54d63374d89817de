quorlin_sources(
  SCALAR transform/transform_scalar.cpp transform/transform_export.cpp
    transform/transform_constants.cpp
  MMX transform/transform_mmx.cpp
  SSE2 transform/transform_sse2.cpp
  AVX2 transform/transform_avx2.cpp)
